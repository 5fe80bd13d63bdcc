/*
 * Tests the synchronisation layer: the run-once word, the polling wait, the mutex and condition
 * variable, the spin lock and the clocks. The threaded tests share a plain int counter or an
 * atomic run count between several threads, join them, and compare the total, so a lost update or
 * a second run shows as a wrong number. The others pin down exact state values, delay bounds and
 * wait records.
 */
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "base/cycle_counter.h"
#include "base/port/get_current_time_posix.h"
#include "base/port/mutex.h"
#include "base/run_once.h"
#include "base/spin_wait.h"
#include "base/spinlock.h"
#include "gtest/gtest.h"

namespace {

// Starts all threads of a test at the same moment.
class StartGate {
 public:
  // n must equal the number of threads that call Arrive; with fewer, the count never reaches zero
  // and they yield forever.
  explicit StartGate(int n) : waiting_(n) {}
  void Arrive() {
    waiting_.fetch_sub(1);
    while (waiting_.load() > 0) std::this_thread::yield();
  }

 private:
  std::atomic<int> waiting_;
};

// Shared by the race test and SlowInit, which takes no argument and so needs a global to count in.
std::atomic<int> once_runs{0};
base::OnceWord race_word{0};

void SlowInit() {
  once_runs.fetch_add(1);
  // Stays in the running state for 20 ms, long enough for the other threads to arrive and take the
  // waiting path.
  struct timespec ts = {0, 20 * 1000 * 1000};
  nanosleep(&ts, nullptr);
}

TEST(RunOnceTest, RunsOnceAcrossRacingThreads) {
  constexpr int kThreads = 8;
  StartGate gate(kThreads);
  std::atomic<int> returned_early{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      gate.Arrive();
      base::RunOnce(&race_word, &SlowInit);
      // Evaluated right after RunOnce returns: a thread let through while SlowInit still ran would
      // find the word not yet done.
      if (race_word.load() != base::kOnceDone || once_runs.load() != 1) returned_early++;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(1, once_runs.load());
  EXPECT_EQ(0, returned_early.load());
  EXPECT_EQ(base::kOnceDone, race_word.load());
  // A call on a finished word returns without running the function, so the count remains 1.
  base::RunOnce(&race_word, &SlowInit);
  EXPECT_EQ(1, once_runs.load());
}

TEST(RunOnceTest, WithArgument) {
  base::OnceWord word{0};
  int calls = 0;
  auto fn = [](void* arg) { ++*static_cast<int*>(arg); };
  base::RunOnceWithArg(&word, fn, &calls);
  base::RunOnceWithArg(&word, fn, &calls);
  EXPECT_EQ(1, calls);
  EXPECT_EQ(base::kOnceDone, word.load());
}

// Spelled out as literals, so that a change to a constant in run_once.h fails here.
TEST(RunOnceTest, StateValues) {
  EXPECT_EQ(0u, base::kOnceFree);
  EXPECT_EQ(0x65c2937bu, base::kOnceRunning);
  EXPECT_EQ(0x05a308d2u, base::kOnceWaiters);
  EXPECT_EQ(0x3f2d8ab0u, base::kOnceDone);
}

TEST(SpinWaitTest, TakesFirstMatchingTransition) {
  std::atomic<uint32_t> word{5};
  const base::internal::SpinWaitTransition kTransitions[] = {
      {5, 6, false}, {6, 7, true}, {7, 7, true}};
  // The word starts at 5 and moves to 6, which does not finish the wait. It then moves from 6 to
  // 7, which does, and the result is 6, the value before the last move.
  EXPECT_EQ(6u, base::internal::SpinWait(&word, 3, kTransitions, 1));
  EXPECT_EQ(7u, word.load());
  // A transition from 7 to itself writes nothing and ends the wait at once.
  EXPECT_EQ(7u, base::internal::SpinWait(&word, 3, kTransitions, 1));
}

TEST(SpinWaitTest, DelayBounds) {
  const uint64_t kMax = ~uint64_t{0};
  // An all-ones state gives the longest delay of each step, so these are the true upper bounds.
  for (int n = 2; n <= 7; ++n) EXPECT_LT(base::internal::SpinDelayNanos(kMax, n), 1048576);
  // Together with the bound above this fixes the value at exactly 2^20 - 1.
  EXPECT_GE(base::internal::SpinDelayNanos(kMax, 7), 1048575);
  EXPECT_LT(base::internal::SpinDelayNanos(kMax, 8), 2 * 1048576);
  EXPECT_GE(base::internal::SpinDelayNanos(kMax, 8), 1048576);
  EXPECT_LT(base::internal::SpinDelayNanos(kMax, 32), 16777216);
  // The growth stops at loop 32, however long the wait lasts.
  EXPECT_EQ(base::internal::SpinDelayNanos(kMax, 32), base::internal::SpinDelayNanos(kMax, 1000));
  EXPECT_EQ(0, base::internal::SpinDelayNanos(0, 5));
}

TEST(SpinWaitTest, SpinCountFollowsProcessorCount) {
  EXPECT_EQ(sysconf(_SC_NPROCESSORS_ONLN) > 1 ? 1000 : 0, base::internal::SpinCount);
}

TEST(SpinWaitTest, DelayKeepsErrno) {
  std::atomic<uint32_t> word{0};
  errno = 77;
  // Rounds 0 to 3 cover all three forms of delay: none, a yield and two sleeps.
  for (int n = 0; n < 4; ++n) base::internal::SpinDelay(&word, 0, n, 0);
  EXPECT_EQ(77, errno);
}

// A mutex whose storage is all zero works without its constructor.
TEST(MutexTest, ZeroFilledMutexWorks) {
  alignas(base::Mutex) unsigned char storage[sizeof(base::Mutex)];
  memset(storage, 0, sizeof(storage));
  // The constructor is deliberately not run; the zero bytes stand for an unlocked mutex whose
  // run-once word is still free.
  base::Mutex* mu = std::launder(reinterpret_cast<base::Mutex*>(storage));
  int counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 5000; ++j) {
        base::MutexLock lock(mu);
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  // 4 threads times 5000 rounds. Without mutual exclusion, increments of the plain int could be
  // lost.
  EXPECT_EQ(20000, counter);
  mu->~Mutex();  // valid flag clear: does nothing
}

base::Mutex global_mutex(base::LINKER_INITIALIZED);

TEST(MutexTest, LinkerInitializedGlobal) {
  global_mutex.LockShared();
  global_mutex.UnlockShared();
  // The mutex is not recursive, so this line would hang if UnlockShared had not released it.
  base::MutexLock lock(&global_mutex);
}

// There is nothing to compare: the test passes when neither destructor hits a fatal check. The
// second mutex is never locked, so its platform object is created just to be destroyed.
TEST(MutexTest, DestroyingAHeldMutexUnlocksIt) {
  auto* mu = new base::Mutex;
  mu->Lock();
  delete mu;
  auto* never_used = new base::Mutex;
  delete never_used;
}

TEST(ConditionVariableTest, WaitAndSignalAll) {
  base::Mutex mu;
  base::ConditionVariable cv;
  int stage = 0;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      // Wait needs the mutex held and returns with it held, so both the test of stage and the
      // increment happen under the lock.
      base::MutexLock lock(&mu);
      while (stage == 0) cv.Wait(&mu);
      ++stage;
    });
  }
  {
    base::MutexLock lock(&mu);
    stage = 1;
  }
  // It does not matter how many threads are waiting yet: one that takes the mutex later sees stage
  // already nonzero and does not wait.
  cv.SignalAll();
  for (auto& t : waiters) t.join();
  // The 1 stored above plus one increment from each of the three waiters.
  EXPECT_EQ(4, stage);
}

TEST(SpinLockTest, MutualExclusion) {
  static base::AdaptiveSpinLock lock;
  int counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 20000; ++j) {
        // Released at the end of each round, so the lock changes hands often and the slow path
        // gets used.
        base::SpinLockHolder h(&lock);
        ++counter;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(80000, counter);
  EXPECT_FALSE(lock.IsHeld());
}

TEST(SpinLockTest, WaitRecords) {
  const struct {
    uint64_t elapsed;
    uint32_t record;
  } kCases[] = {
      {0, 0},
      {127, 0},
      {128, 16},  // would be 8, the bare sleeper mark
      {256, 16},
      {384, 24},
      {uint64_t{0x1fffffff} << 7, 0xfffffff8u},
      {~uint64_t{0}, 0xfffffff8u},
  };
  for (const auto& c : kCases) {
    // For the largest elapsed time the end value wraps around to 999. The unsigned subtraction in
    // WaitRecord wraps back, and the result is capped at 0x1fffffff units, or 0xfffffff8 once
    // shifted by 3.
    EXPECT_EQ(c.record, base::AdaptiveSpinLock::WaitRecord(1000, 1000 + c.elapsed)) << c.elapsed;
  }
}

TEST(ClockTest, WallTimeAndCounter) {
  const int64_t before = static_cast<int64_t>(time(nullptr));
  const int64_t now = base::WallTimeNanos();
  // Compared in whole seconds, with two seconds of slack for a slow machine.
  EXPECT_GE(now / 1000000000, before);
  EXPECT_LE(now / 1000000000, before + 2);
  const uint64_t a = base::ReadCycleCounter();
  const uint64_t b = base::ReadCycleCounter();
  // Equality is allowed, since two reads in a row may fall on the same counter value.
  EXPECT_LE(a, b);
}

}  // namespace
