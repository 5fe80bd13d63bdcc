/*
 * Starts, feeds and joins the worker threads of an execution context. EnsureWorkers creates
 * threads and waits until each new one has reported Idle; HandTaskToWorker then wakes one, which
 * runs and deletes its task and goes Idle again. Every change to Idle counts the pool's shared
 * counter down, so that counter must be Reset before the work it is to track begins.
 */
#include "pexmul/pool.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace pexmul {
namespace {

// The fences of the hand-off. The state and the counter are also stored
// with release and loaded with acquire order, which is all the thread
// sanitizer models (it does not model fences), so they are left out there.
inline void StoreFence() {
#if !defined(__SANITIZE_THREAD__)
  std::atomic_thread_fence(std::memory_order_release);
#endif
}

inline void LoadFence() {
#if !defined(__SANITIZE_THREAD__)
  std::atomic_thread_fence(std::memory_order_acquire);
#endif
}

int32_t ProcessorsConfigured() {
  static const int32_t count = [] {
    // sysconf returns -1 on failure, which becomes one processor.
    const long n = sysconf(_SC_NPROCESSORS_CONF);
    return n < 1 ? 1 : static_cast<int32_t>(std::min<long>(n, INT32_MAX));
  }();
  return count;
}

int StartThread(pthread_t* thread, void* (*entry)(void*), void* arg) {
  return pthread_create(thread, nullptr, entry, arg);
}

}  // namespace

int32_t BusyPause() {
  // 32 rounds of 8 instructions give the 256 returned. The volatile asm keeps the compiler from
  // dropping the loop.
  for (int i = 0; i < 32; ++i) {
    asm volatile("nop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop\n\tnop" ::: "memory");
  }
  return 256;
}

void CompletionCounter::Reset(uint64_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  count_.store(n, std::memory_order_release);
}

void CompletionCounter::CountDown() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The mutex orders the writers, so a relaxed load is enough. The count must be above 0 here: it
  // is unsigned and would wrap.
  const uint64_t now = count_.load(std::memory_order_relaxed) - 1;
  count_.store(now, std::memory_order_release);
  StoreFence();
  if (now == 0) cond_.notify_all();
}

void CompletionCounter::Wait() {
  for (;;) {
    const uint64_t seen = count_.load(std::memory_order_acquire);
    if (seen == 0) return;
    bool changed = false;
    for (int32_t i = 0; i < kSpinPauses && !changed; ++i) {
      BusyPause();
      // Any progress ends the spin and restarts it with a full budget, so the wait blocks only
      // after the count has stood still for a whole budget.
      changed = count_.load(std::memory_order_acquire) != seen;
    }
    if (changed) {
      LoadFence();
      continue;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // CountDown changes the count under this mutex, so no change can slip in between this check
    // and the wait. A spurious wake-up just goes round the loop again.
    if (count_.load(std::memory_order_relaxed) == seen) cond_.wait(lock);
  }
}

void WorkerThread::SetState(State new_state) {
  std::lock_guard<std::mutex> lock(state_mutex_);
  // Exiting is final; any later change of state ends the process.
  if (state_.load(std::memory_order_relaxed) == Exiting) std::abort();
  state_.store(new_state, std::memory_order_release);
  state_cond_.notify_all();
  // Counted only after the state is stored, so whoever sees the count reach 0 finds the worker
  // Idle.
  if (new_state == Idle) idle_counter->CountDown();
}

WorkerThread::State WorkerThread::WaitForNewState() {
  State seen = state();
  for (int32_t i = 0; seen == Idle && i < kSpinPauses; ++i) {
    BusyPause();
    seen = state();
  }
  if (seen != Idle) {
    LoadFence();
    return seen;
  }
  std::unique_lock<std::mutex> lock(state_mutex_);
  state_cond_.wait(lock, [this] { return state_.load(std::memory_order_relaxed) != Idle; });
  return static_cast<State>(state_.load(std::memory_order_relaxed));
}

void* WorkerThread::ThreadLoop(void* arg) {
  WorkerThread* self = static_cast<WorkerThread*>(arg);
  self->SetState(Idle);
  for (;;) {
    switch (self->WaitForNewState()) {
      case HasTask:
        self->task->Run();
        delete self->task;
        self->task = nullptr;
        // Must come after the task pointer is cleared: once Idle, the worker may be given its next
        // task, which a later clear would erase.
        self->SetState(Idle);
        break;
      case Exiting:
        return nullptr;
      default:
        std::abort();
    }
  }
}

WorkerPool::ThreadStarter& WorkerPool::thread_starter() {
  static ThreadStarter starter = StartThread;
  return starter;
}

int32_t WorkerPool::EnsureWorkers(int32_t n) {
  const int32_t have = static_cast<int32_t>(workers.size());
  if (have >= n) return have;
  // Only the new threads are counted: with 1 worker present and 3 wanted, the count starts at 2.
  idle_counter.Reset(static_cast<uint64_t>(n - have));
  for (int32_t i = have; i < n; ++i) {
    auto worker = std::make_unique<WorkerThread>(&idle_counter);
    WorkerThread* raw = worker.get();
    if (thread_starter()(&raw->thread, &WorkerThread::ThreadLoop, raw) != 0) {
      // No more threads for now: the started ones still count down, the
      // missing ones are counted down here so that the wait ends.
      for (int32_t missing = i; missing < n; ++missing) idle_counter.CountDown();
      break;
    }
    workers.push_back(std::move(worker));
  }
  idle_counter.Wait();
  return static_cast<int32_t>(workers.size());
}

void WorkerPool::HandTaskToWorker(int32_t i, Task* task) {
  WorkerThread& worker = *workers[i];
  // The worker owns the task from here on and deletes it after Run. All fields must be set before
  // SetState makes them visible.
  task->local_allocator = &worker.local_allocator;
  worker.task = task;
  StoreFence();
  worker.SetState(WorkerThread::HasTask);
}

ExecutionContext::~ExecutionContext() {
  for (auto& worker : pool.workers) {
    worker->SetState(WorkerThread::Exiting);
    // Joined before its storage is freed, since a running task may still use the worker's
    // allocator.
    pthread_join(worker->thread, nullptr);
    worker->local_allocator.FreeStorage();
    worker.reset();
  }
  pool.workers.clear();
  task_allocator.FreeStorage();
  allocator.FreeStorage();
}

int32_t ChooseThreadCount(int32_t max_threads, int32_t rows, int32_t cols, int32_t depth) {
  const int64_t limit = max_threads == 0 ? ProcessorsConfigured() : std::max(max_threads, 1);
  const int64_t t = std::min<int64_t>(limit, (int64_t{rows} + 15) / 16);
  if (t <= 1) return 1;
  // Roughly one thread per 65,536 multiplications, computed in 64 bits: 30 x 20 x 100 allows 2
  // threads by rows, but 60,000 >> 16 is 0, so it runs on 1.
  const int64_t w = (int64_t{rows} * cols * depth) >> 16;
  return static_cast<int32_t>(std::max<int64_t>(std::min(t, w), 1));
}

}  // namespace pexmul
