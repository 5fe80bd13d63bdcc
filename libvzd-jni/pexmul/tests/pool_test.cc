/*
 * Checks how a product is split over threads and how worker threads start, run tasks and stop. The
 * first two tests compare pure arithmetic with tables: the thread count, then the row where each
 * slice ends. The pool tests run real threads: a counter is set to the number of pending tasks,
 * the tasks are handed over, and Wait returns once the count is zero. The thread starter is shared
 * state, so the test that replaces it restores it on leaving.
 */
#include "pexmul/pool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pexmul/gemm.h"

namespace pexmul {
namespace {

TEST(PoolTest, ThreadCountRule) {
  struct Case {
    int32_t limit, rows, cols, depth, threads;
  };
  // The work sizes sit around 2 x 65,536 = 131,072 and just above 4 x 65,536 = 262,144: 131,000 >>
  // 16 is 1, but 131,100 >> 16 is 2.
  const std::vector<Case> cases = {
      {4, 16, 1000, 1000, 1},   // 16 rows or fewer: one thread
      {4, 17, 1000, 1000, 2},   // 17 rows allow two
      {8, 100, 10, 131, 1},     // 131,000 multiply-adds: one thread
      {8, 1000, 131, 1, 1},     // 131,000 again
      {4, 100, 2622, 1, 4},     // 262,200 >> 16 = 4
      {4, 100, 1311, 1, 2},     // 131,100 >> 16 = 2
      {1, 1000, 1000, 1000, 1}, // limit 1
      {3, 1000, 1000, 1000, 3},
      {-3, 1000, 1000, 1000, 1},  // a negative limit counts as 1
      {INT32_MIN, 1000, 1000, 1000, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseThreadCount(c.limit, c.rows, c.cols, c.depth), c.threads)
        << c.limit << " " << c.rows << "x" << c.cols << "x" << c.depth;
  }
  const int32_t processors = static_cast<int32_t>(sysconf(_SC_NPROCESSORS_CONF));
  // Limit 0 means the configured processor count. The outer max keeps the expected value at 1 if
  // sysconf returns -1.
  EXPECT_EQ(ChooseThreadCount(0, 1000000, 1000, 1000),
            std::max(1, std::min(processors, 1000000 / 16)));
}

// The ends equal rows * (i + 1) / threads, rounded up to 12 and capped at rows: 100 rows on 4
// threads give 25, 50, 75, 100, hence 36, 60, 84, 100.
TEST(PoolTest, RowSlicesAreMultiplesOf12) {
  struct Case {
    int32_t rows, threads;
    std::vector<int32_t> ends;
  };
  const std::vector<Case> cases = {
      {100, 4, {36, 60, 84, 100}},
      {17, 2, {12, 17}},
      {240, 3, {84, 168, 240}},
      {1000, 2, {504, 1000}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> ends;
    for (int32_t i = 0; i < c.threads; ++i) ends.push_back(SliceEnd(c.rows, i, c.threads));
    EXPECT_EQ(ends, c.ends) << c.rows << " rows on " << c.threads;
  }
}

TEST(PoolTest, CompletionCounterWaitsForEveryCountDown) {
  CompletionCounter counter;
  counter.Reset(3);
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&] {
      done.fetch_add(1);
      counter.CountDown();
    });
  }
  // The joins come after the checks, so it is Wait alone that must guarantee all three increments
  // are visible.
  counter.Wait();
  EXPECT_EQ(done.load(), 3);
  EXPECT_EQ(counter.count(), 0u);
  for (auto& t : threads) t.join();
}

// Reports through pointers into the test, because the pool deletes the task after its run.
class RecordingTask : public Task {
 public:
  RecordingTask(std::atomic<int>* runs, std::atomic<int>* destroyed, Allocator** seen)
      : runs_(runs), destroyed_(destroyed), seen_(seen) {}
  ~RecordingTask() override { destroyed_->fetch_add(1); }
  void Run() override {
    *seen_ = local_allocator;
    runs_->fetch_add(1);
  }

 private:
  std::atomic<int>* runs_;
  std::atomic<int>* destroyed_;
  Allocator** seen_;
};

TEST(PoolTest, WorkersGrowAreReusedAndRunHandedTasks) {
  ExecutionContext context;
  EXPECT_EQ(context.pool.EnsureWorkers(2), 2);
  // Asking for fewer workers than exist keeps them all.
  EXPECT_EQ(context.pool.EnsureWorkers(1), 2);
  EXPECT_EQ(context.pool.EnsureWorkers(3), 3);
  for (auto& w : context.pool.workers) EXPECT_EQ(w->state(), WorkerThread::Idle);

  std::atomic<int> runs{0}, destroyed{0};
  std::vector<Allocator*> seen(3, nullptr);
  for (int round = 0; round < 50; ++round) {
    // Must precede the first hand-over, since a worker may finish before the loop does.
    context.pool.idle_counter.Reset(3);
    for (int i = 0; i < 3; ++i) {
      // Each worker writes its own slot of seen, so the tasks share only the atomics.
      context.pool.HandTaskToWorker(i, new RecordingTask(&runs, &destroyed, &seen[i]));
    }
    context.pool.idle_counter.Wait();
  }
  EXPECT_EQ(runs.load(), 150);
  EXPECT_EQ(destroyed.load(), 150);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i], &context.pool.workers[i]->local_allocator);
    EXPECT_EQ(context.pool.workers[i]->task, nullptr);
  }
  // Leaving the scope stops and joins the three workers.
}

// Installs a thread starter for the scope of a test.
class StarterOverride {
 public:
  explicit StarterOverride(WorkerPool::ThreadStarter starter) : saved_(WorkerPool::thread_starter()) {
    WorkerPool::thread_starter() = starter;
  }
  ~StarterOverride() { WorkerPool::thread_starter() = saved_; }

 private:
  WorkerPool::ThreadStarter saved_;
};

std::atomic<int> start_calls{0};

int FailAfterOne(pthread_t* thread, void* (*entry)(void*), void* arg) {
  // fetch_add returns the old value: the first call sees 0 and starts a thread, later ones see 1
  // or more and fail.
  if (start_calls.fetch_add(1) >= 1) return EAGAIN;
  return pthread_create(thread, nullptr, entry, arg);
}

TEST(PoolTest, AWorkerThatCannotStartIsNotWaitedFor) {
  start_calls = 0;
  // Declared outside the inner scope, so it outlives the pool that uses it.
  const StarterOverride failing(FailAfterOne);
  {
    ExecutionContext context;
    ASSERT_EQ(context.pool.EnsureWorkers(3), 1);
    EXPECT_EQ(context.pool.workers[0]->state(), WorkerThread::Idle);
  }
}

// EXPECT_DEATH runs the block in a child process, so the test program itself survives.
TEST(PoolDeathTest, ChangingTheStateOfAnExitingWorkerEndsTheProcess) {
  EXPECT_DEATH(
      {
        CompletionCounter counter;
        WorkerThread worker(&counter);
        worker.SetState(WorkerThread::Exiting);
        worker.SetState(WorkerThread::Idle);
      },
      "");
}

TEST(PoolTest, BusyPauseCountsItsNoOps) { EXPECT_EQ(BusyPause(), 256); }

}  // namespace
}  // namespace pexmul
