/*
 * Drives weak references through the life of a referent: alive, dead, never owned, and raced by a
 * second thread. A small referent subclass counts its own destruction in the test's variable,
 * while a counting allocator shows how many referents and proxies exist. The last test turns to
 * the strong pointer's assignment and move, on which those counts depend.
 */
#include "geo/render/kavri/base/weakreferent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "geo/render/kavri/base/test_allocator.h"
#include "orvane/log_capture.h"

namespace kavri {
namespace base {
namespace {

class Tracked : public WeakReferent {
 public:
  explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
  // The counter belongs to the test and must outlive the object; a value of 1 shows the destructor
  // ran exactly once.
  ~Tracked() override { ++*destroyed_; }
  int value = 7;

 private:
  int* destroyed_;
};

TEST(WeakReferentTest, AcquireWhileAliveThenEmptyAfterDeath) {
  int destroyed = 0;
  ReferentPtr<Tracked> strong(new Tracked(&destroyed));
  WeakReferentRef<Tracked> weak(strong);
  // The reference GetProxyFor holds while it works is gone again, so a weak reference adds nothing
  // to the count.
  EXPECT_EQ(strong->GetRefCount(), 1);
  {
    ReferentPtr<Tracked> acquired = weak.Acquire();
    ASSERT_EQ(acquired.Get(), strong.Get());
    EXPECT_EQ(strong->GetRefCount(), 2);
  }
  EXPECT_EQ(strong->GetRefCount(), 1);
  // The copy shares the proxy, so emptying that one proxy ends both weak references.
  WeakReferentRef<Tracked> copy = weak;
  strong.Reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(weak.Acquire());
  EXPECT_FALSE(copy.Acquire());
  EXPECT_FALSE(WeakReferentRef<Tracked>().Acquire());
}

TEST(WeakReferentTest, WeakReferenceToUnownedObjectLogsAndDeletesIt) {
  int destroyed = 0;
  orvane_platform::SetLogEcho(false);
  orvane_platform::TakeLogRecords();
  // The new object has count 0. GetProxyFor raises it to 1 for its own hold and drops it to 0 on
  // return, so the object is already deleted when this constructor finishes.
  WeakReferentRef<Tracked> weak(new Tracked(&destroyed));
  const std::vector<orvane_platform::LogRecord> records = orvane_platform::TakeLogRecords();
  orvane_platform::SetLogEcho(true);
  EXPECT_EQ(destroyed, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].priority, 6);
  EXPECT_EQ(records[0].tag, "Kavri");
  EXPECT_EQ(records[0].text,
            "[./geo/render/kavri/base/weakreferent:272] Input pointer was not owned by a "
            "ReferentPtr and will be deleted");
  // The proxy was made before the hold was dropped, so the reference still has one; it is merely a
  // proxy without a referent. IsEmpty() therefore does not tell whether the referent lives.
  EXPECT_FALSE(weak.IsEmpty());
  EXPECT_FALSE(weak.Acquire());
}

TEST(WeakReferentTest, ProxyComesFromTheReferentsAllocatorAndIsShared) {
  ReferentPtr<CountingAllocator> allocator(new CountingAllocator);
  int destroyed = 0;
  {
    ReferentPtr<Tracked> strong(new (ReferentPtr<Allocator>(allocator)) Tracked(&destroyed));
    ASSERT_TRUE(strong);
    EXPECT_EQ(allocator->live(), 1);
    WeakReferentRef<Tracked> a(strong);
    EXPECT_EQ(allocator->live(), 2);  // the proxy
    WeakReferentRef<Tracked> b(strong);
    EXPECT_EQ(allocator->live(), 2);  // the same proxy
    strong.Reset();
    EXPECT_EQ(destroyed, 1);
    // The referent's block is gone, 2 - 1 = 1, while `a` and `b` still hold the proxy until the
    // scope ends.
    EXPECT_EQ(allocator->live(), 1);  // the proxy outlives its referent
    EXPECT_FALSE(a.Acquire());
  }
  EXPECT_EQ(allocator->live(), 0);
}

TEST(WeakReferentTest, TwoThreadsTakingTheFirstWeakReferenceShareOneProxy) {
  ReferentPtr<CountingAllocator> allocator(new CountingAllocator);
  for (int round = 0; round < 200; ++round) {
    int destroyed = 0;
    ReferentPtr<Tracked> strong(new (ReferentPtr<Allocator>(allocator)) Tracked(&destroyed));
    WeakReferentRef<Tracked> refs[2];
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
      threads.emplace_back([&, t] {
        ++ready;
        // Spinning lets both threads reach Reset() nearly together, so both may find no proxy and
        // make one. The loser of the exchange frees its own, which is why 2 objects stay live and
        // not 3.
        while (ready.load() < 2) {
        }
        refs[t].Reset(strong.Get());
      });
    }
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(allocator->live(), 2) << "round " << round;  // referent and one proxy
    EXPECT_EQ(refs[0].Acquire().Get(), strong.Get());
    EXPECT_EQ(refs[1].Acquire().Get(), strong.Get());
  }
  EXPECT_EQ(allocator->live(), 0);
}

TEST(WeakReferentTest, AcquireRacingWithDeathNeverYieldsADeadObject) {
  for (int round = 0; round < 200; ++round) {
    int destroyed = 0;
    ReferentPtr<Tracked> strong(new Tracked(&destroyed));
    WeakReferentRef<Tracked> weak(strong);
    std::atomic<bool> go{false};
    std::thread reader([&] {
      while (!go.load()) {
      }
      for (int i = 0; i < 100; ++i) {
        ReferentPtr<Tracked> got = weak.Acquire();
        if (got) {
          EXPECT_EQ(got->value, 7);
        }
      }
    });
    go = true;
    strong.Reset();
    // Join before reading `destroyed`: the reader may hold the last strong reference, in which
    // case the destructor runs on its thread.
    reader.join();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(weak.Acquire());
  }
}

TEST(ReferentPtrTest, AssignmentTakesTheNewReferenceBeforeDroppingTheOld) {
  int destroyed = 0;
  Tracked* raw = new Tracked(&destroyed);
  ReferentPtr<Tracked> a(raw);
  // With a count of 1, dropping the old reference first would delete the object before it was
  // taken again.
  a = raw;  // the same object: nothing changes
  EXPECT_EQ(raw->GetRefCount(), 1);
  a = a;
  EXPECT_EQ(raw->GetRefCount(), 1);
  ReferentPtr<Tracked> b = a;
  EXPECT_EQ(raw->GetRefCount(), 2);
  ReferentPtr<Tracked> moved = std::move(b);
  EXPECT_EQ(raw->GetRefCount(), 2);
  EXPECT_FALSE(b);
  a.Reset();
  EXPECT_EQ(destroyed, 0);
  // After a.Reset() this pointer holds the only reference, so assigning an empty one destroys the
  // object.
  moved = ReferentPtr<Tracked>();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace base
}  // namespace kavri
