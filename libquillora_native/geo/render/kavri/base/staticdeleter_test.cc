/*
 * Checks that process-lifetime objects are made once, registered in order and destroyed in reverse
 * at exit. The test objects go through GetProcessLifetimeObject, which publishes them in the
 * global atomic pointers and registers them with the one deleter of deleters. Registrations last
 * as long as the process, so labels are looked up by count or by their place at the front. The
 * exit order is observed in a child process.
 */
#include "geo/render/kavri/base/staticdeleter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "geo/render/kavri/base/allocatable.h"
#include "geo/render/kavri/base/logging.h"

namespace kavri {
namespace base {
namespace {

std::atomic<int> g_made{0};
std::atomic<int> g_deleted{0};

struct Raced {
  Raced() { ++g_made; }
  ~Raced() { ++g_deleted; }
};
// The registered deleter stores null here at exit, before it deletes the object.
std::atomic<Raced*> g_raced{nullptr};

TEST(StaticDeleterTest, LoggingObjectsAreRegisteredFirst) {
  AllocationManager::GetInstance();
  Allocatable::GetHelper();
  const std::vector<std::string> labels = StaticDeleterDeleter::GetInstance()->GetLabels();
  ASSERT_GE(labels.size(), 5u);
  // Making the deleter of deleters makes the logging objects, so they hold the first three places
  // and are destroyed last.
  EXPECT_EQ(labels[0], "std::function<void()>*");
  EXPECT_EQ(labels[1], "port::LogEntryWriter*");
  EXPECT_EQ(labels[2], "std::set<std::string>*");
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "AllocationManager*"), 1);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "ThreadLocalObject<Helper>*"), 1);
  EXPECT_EQ(StaticDeleterDeleter::GetInstance()->GetRefCount(), 1);  // the process's reference
}

TEST(StaticDeleterTest, RacingThreadsMakeOneRegisteredInstance) {
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<Raced*> got(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      // Holds the threads back until the eighth has started, so that their calls overlap and a
      // race for the empty pointer is likely.
      while (ready.load() < kThreads) {
      }
      got[t] = GetProcessLifetimeObject(&g_raced, "Raced*", [] { return new Raced; });
    });
  }
  for (std::thread& t : threads) t.join();
  for (Raced* r : got) EXPECT_EQ(r, got[0]);
  // The number made varies from run to run: if three threads find the pointer null, three objects
  // are made and two deleted.
  EXPECT_EQ(g_made - g_deleted, 1);  // the losers deleted their own
  const std::vector<std::string> labels = StaticDeleterDeleter::GetInstance()->GetLabels();
  // Only the thread whose swap succeeds registers its object, so the label appears once.
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Raced*"), 1);
}

// Process-lifetime objects whose destruction at exit logs: the log facility
// must still work then, and they go in reverse order of registration.
struct LogsAtExit {
  explicit LogsAtExit(const char* name) : name(name) {}
  ~LogsAtExit() { LogMessage("exit/order", 1, port::kWarning).stream() << name << " destroyed"; }
  // The text is not copied, so it must stay valid until exit, as the string literals passed below
  // do.
  const char* name;
};
std::atomic<LogsAtExit*> g_first{nullptr};
std::atomic<LogsAtExit*> g_second{nullptr};

TEST(StaticDeleterDeathTest, ExitDestroysInReverseOrderWhileLoggingStillWorks) {
  // The statement runs in a child process, so its teardown leaves this process alone. The pattern
  // is matched against the child's stderr, and its middle part lets other lines stand between the
  // two messages.
  EXPECT_EXIT(
      {
        GetProcessLifetimeObject(&g_first, "LogsAtExit*", [] { return new LogsAtExit("first"); });
        GetProcessLifetimeObject(&g_second, "LogsAtExit*", [] { return new LogsAtExit("second"); });
        AllocationManager::GetInstance();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "WARNING \\[exit/order:1\\] second destroyed\n(.|\n)*WARNING \\[exit/order:1\\] first destroyed\n");
}

}  // namespace
}  // namespace base
}  // namespace kavri
