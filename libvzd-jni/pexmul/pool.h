// The execution context of a product and its pool of worker threads.
//
// Hand-off: the calling thread stores a task, issues a store fence and
// changes the worker's state under the worker's mutex; the worker spins on
// the state without the lock, issues a load fence once it sees a change and
// only then reads the task. Completion goes the same way through a counter.
#ifndef PEXMUL_POOL_H_
#define PEXMUL_POOL_H_

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "pexmul/allocator.h"

namespace pexmul {

// Executes 256 no-operation instructions; returns 256.
int32_t BusyPause();

// Spin budget of both waits before they block: 125,000 pauses of 256 no-ops.
constexpr int32_t kSpinPauses = 125000;

class CompletionCounter {
 public:
  void Reset(uint64_t n);
  void CountDown();
  // Returns once the count is 0.
  void Wait();
  uint64_t count() const { return count_.load(std::memory_order_acquire); }

 private:
  std::condition_variable cond_;
  std::mutex mutex_;
  // Written under mutex_ only, read without it while spinning.
  std::atomic<uint64_t> count_{0};
};

class Task {
 public:
  virtual ~Task() = default;
  virtual void Run() = 0;
  Allocator* local_allocator = nullptr;
};

class WorkerThread {
 public:
  enum State : int32_t { Starting = 0, Idle = 1, HasTask = 2, Exiting = 3 };

  explicit WorkerThread(CompletionCounter* counter) : idle_counter(counter) {}

  void SetState(State new_state);
  State state() const { return static_cast<State>(state_.load(std::memory_order_acquire)); }
  static void* ThreadLoop(void* worker);

  pthread_t thread{};
  Task* task = nullptr;
  Allocator local_allocator;
  CompletionCounter* idle_counter;

 private:
  State WaitForNewState();

  std::condition_variable state_cond_;
  std::mutex state_mutex_;
  // Written under state_mutex_ only, read without it while spinning.
  std::atomic<int32_t> state_{Starting};
};

class WorkerPool {
 public:
  // Makes sure at least n workers exist and are Idle. Returns how many
  // workers the pool holds, fewer than n when a thread could not be
  // started; the caller then computes the missing shares itself.
  int32_t EnsureWorkers(int32_t n);
  void HandTaskToWorker(int32_t i, Task* task);

  std::vector<std::unique_ptr<WorkerThread>> workers;
  CompletionCounter idle_counter;

  // How threads are started (pthread_create); tests replace it to see a
  // start fail.
  using ThreadStarter = int (*)(pthread_t*, void* (*)(void*), void*);
  static ThreadStarter& thread_starter();
};

struct ExecutionContext {
  ExecutionContext() = default;
  ~ExecutionContext();
  ExecutionContext(const ExecutionContext&) = delete;
  ExecutionContext& operator=(const ExecutionContext&) = delete;

  Allocator allocator;
  int32_t max_threads = 0;
  Allocator task_allocator;
  WorkerPool pool;
};

// Threads a product of a rows x cols result over the given depth uses, for
// a limit of max_threads (0: the processors configured; a negative limit
// counts as 1). Always at least 1.
int32_t ChooseThreadCount(int32_t max_threads, int32_t rows, int32_t cols, int32_t depth);

}  // namespace pexmul

#endif  // PEXMUL_POOL_H_
