/*
 * Checks that a ThreadLocalObject gives each thread an instance of its own and deletes them all
 * when it is destroyed, and that the storage functions beneath it report bad keys. Deletions are
 * counted in a global, and the platform failure is read back from the captured log records.
 */
#include "geo/render/kavri/base/threadlocalobject.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "orvane/log_capture.h"

namespace kavri {
namespace base {
namespace {

// Not atomic: the instances are deleted by the ThreadLocalObject's destructor on the test's
// thread, not by the threads that end.
int g_destroyed = 0;

struct PerThread {
  ~PerThread() { ++g_destroyed; }
  int uses = 0;
};

TEST(ThreadLocalObjectTest, OneInstancePerThreadKeptUntilTheObjectDies) {
  g_destroyed = 0;
  {
    ThreadLocalObject<PerThread> object;
    ASSERT_TRUE(object.HasKey());
    PerThread* mine = object.Get();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(object.Get(), mine);
    // Sized before the threads start, so that each writes its own element and the vector never
    // moves.
    std::vector<PerThread*> theirs(3, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
      threads.emplace_back([&, i] {
        theirs[i] = object.Get();
        ++theirs[i]->uses;
        EXPECT_EQ(object.Get(), theirs[i]);
      });
    }
    for (std::thread& t : threads) t.join();
    std::set<PerThread*> distinct(theirs.begin(), theirs.end());
    distinct.insert(mine);
    // The instances of the three threads and of this one are all still alive, so no address can
    // have been reused and four pointers mean four objects.
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_EQ(g_destroyed, 0);  // ended threads leave theirs in place
  }
  EXPECT_EQ(g_destroyed, 4);
}

TEST(ThreadLocalStorageTest, InvalidKeyDoesNothingAndFails) {
  EXPECT_FALSE(port::SetThreadLocalStorage(port::kInvalidThreadLocalStorageKey, &g_destroyed));
  EXPECT_EQ(port::GetThreadLocalStorage(port::kInvalidThreadLocalStorageKey), nullptr);
  EXPECT_FALSE(port::DeleteThreadLocalStorageKey(port::kInvalidThreadLocalStorageKey));
}

TEST(ThreadLocalStorageTest, PlatformFailureIsLogged) {
  const port::ThreadLocalStorageKey key = port::CreateThreadLocalStorageKey();
  ASSERT_NE(key, port::kInvalidThreadLocalStorageKey);
  // The address serves only as a recognizable non-null value; nothing is read through it.
  EXPECT_TRUE(port::SetThreadLocalStorage(key, &g_destroyed));
  EXPECT_EQ(port::GetThreadLocalStorage(key), &g_destroyed);
  EXPECT_TRUE(port::DeleteThreadLocalStorageKey(key));
  orvane_platform::SetLogEcho(false);
  // Drops earlier records, so that the single one expected below is that of the failed deletion.
  orvane_platform::TakeLogRecords();
  EXPECT_FALSE(port::DeleteThreadLocalStorageKey(key));  // already deleted
  const std::vector<orvane_platform::LogRecord> records = orvane_platform::TakeLogRecords();
  orvane_platform::SetLogEcho(true);
  ASSERT_EQ(records.size(), 1u);
  // 6 is the platform priority of ERROR.
  EXPECT_EQ(records[0].priority, 6);
  EXPECT_EQ(records[0].tag, "Kavri");
  EXPECT_EQ(records[0].text,
            "Pthread error Deleting thread-local storage key returned 22: Invalid argument\n");
}

}  // namespace
}  // namespace base
}  // namespace kavri
