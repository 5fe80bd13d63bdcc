/*
 * Splits a large product between worker threads and blocks the caller until the result is
 * complete. MatMulMultiThreaded decides whether splitting pays, the pool's Run cuts the operands
 * by rows and hands the halves out, and each worker runs ComputeMatMul and signals that it is
 * done. The pool's mutex is held for a whole product, so one caller at a time owns the workers;
 * each worker's own mutex guards the handover and is taken after the pool's. Threads start on
 * first need and are joined at exit.
 */
#include "research/sorvik/learning/nelvo/matmul_worker_pool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/port/mutex.h"
#include "base/run_once.h"

namespace sorvik {
namespace nelvo {

namespace {

// The limit itself still runs unsplit: 100 x 100 x 10 = 100,000 multiply-adds is just enough to
// split.
constexpr int64_t kMaxUnsplitMultiplyAdds = 99999;

int DefaultThreadStarter(pthread_t* thread, void* (*entry)(void*), void* arg) {
  return pthread_create(thread, nullptr, entry, arg);
}

ThreadStarter thread_starter = &DefaultThreadStarter;

// One worker thread and the half it is given. Every field after `thread` is
// guarded by `mutex`.
class MatMulWorker {
 public:
  // Starts the thread and waits until it runs; null when it cannot start.
  static std::unique_ptr<MatMulWorker> Start() {
    std::unique_ptr<MatMulWorker> worker(new MatMulWorker());
    // Taken before the thread starts, so the new thread cannot signal until Wait releases the
    // mutex. Being declared after `worker`, the lock is also released before a failed worker and
    // its mutex are destroyed.
    base::MutexLock lock(&worker->mutex_);
    if (thread_starter(&worker->thread_, &ThreadMain, worker.get()) != 0) return nullptr;
    while (!worker->started_) worker->started_cv_.Wait(&worker->mutex_);
    return worker;
  }

  // Hands the worker a half; it must be idle.
  void Give(const MatMulOperand& a, const MatMulOperand& b, const MatMulOperand& c) {
    base::MutexLock lock(&mutex_);
    a_ = a;
    b_ = b;
    c_ = c;
    // Cleared under the same lock that sets has_work_, so a following WaitUntilDone cannot return
    // on the previous half's result.
    done_ = false;
    has_work_ = true;
    work_cv_.SignalAll();
  }

  void WaitUntilDone() {
    base::MutexLock lock(&mutex_);
    while (!done_) done_cv_.Wait(&mutex_);
  }

  // Asks the idle worker's thread to end and joins it.
  void StopAndJoin() {
    {
      // The inner scope releases the mutex before the join. The thread needs it to wake and see
      // stop_, so joining with it held would deadlock.
      base::MutexLock lock(&mutex_);
      stop_ = true;
      work_cv_.SignalAll();
    }
    pthread_join(thread_, nullptr);
  }

 private:
  MatMulWorker() = default;

  static void* ThreadMain(void* arg) {
    static_cast<MatMulWorker*>(arg)->Run();
    return nullptr;
  }

  // The mutex is held except inside Wait, also during the product itself, so a waiting caller may
  // block on the mutex rather than on the condition.
  void Run() {
    base::MutexLock lock(&mutex_);
    started_ = true;
    started_cv_.SignalAll();
    for (;;) {
      while (!has_work_ && !stop_) work_cv_.Wait(&mutex_);
      // stop_ is tested before any work, so a half still pending would be dropped; this is why
      // only an idle worker may be stopped.
      if (stop_) return;
      ComputeMatMul(a_, b_, c_);
      has_work_ = false;
      done_ = true;
      done_cv_.SignalAll();
    }
  }

  pthread_t thread_{};
  base::Mutex mutex_;
  base::ConditionVariable started_cv_;
  base::ConditionVariable work_cv_;
  base::ConditionVariable done_cv_;
  MatMulOperand a_, b_, c_;
  bool started_ = false;
  bool has_work_ = false;
  // Starts true so that waiting on a worker that was given nothing returns at once.
  bool done_ = true;
  bool stop_ = false;
};

class MatMulWorkerPool {
 public:
  static MatMulWorkerPool* Get() {
    base::RunOnce(&once_, &Create);
    return pool_;
  }

  void Run(const MatMulOperand& a, const MatMulOperand& b, const MatMulOperand& c) {
    base::MutexLock lock(&mutex_);
    const int32_t m = a.rows;
    const int32_t n = b.rows;
    const int32_t k = a.cols;
    const bool split_a = m != 1;
    const int32_t split = split_a ? m : n;
    // Rounded up, so there are at most two pieces: 5 rows give 3 and 2. With m = 5, k = 4, n = 6
    // the second half starts at row 3, which is 12 elements into A and 18 into C.
    const int32_t chunk = (split + 1) / 2;
    for (int32_t start = 0; start < split; start += chunk) {
      const int32_t count = std::min(chunk, split - start);
      MatMulOperand half_a = Half(a), half_b = Half(b), half_c = Half(c);
      if (split_a) {
        Advance(&half_a, static_cast<int64_t>(start) * k);
        half_a.rows = count;
        half_a.cols = k;
        Advance(&half_c, static_cast<int64_t>(start) * n);
        half_c.rows = count;
        half_c.cols = n;
      } else {
        Advance(&half_b, static_cast<int64_t>(start) * k);
        half_b.rows = count;
        half_b.cols = k;
        // C is a single row here, so B's row number is directly the offset in C.
        Advance(&half_c, start);
        half_c.rows = 1;
        half_c.cols = count;
      }
      if (next_ == static_cast<int32_t>(workers_.size())) {
        std::unique_ptr<MatMulWorker> worker = MatMulWorker::Start();
        if (worker == nullptr) {
          // next_ stays as it is, so the next half tries to start a thread again.
          ComputeMatMul(half_a, half_b, half_c);
          continue;
        }
        workers_.push_back(std::move(worker));
      }
      workers_[next_]->Give(half_a, half_b, half_c);
      ++next_;
    }
    // Must finish before the mutex is released: the workers write through the caller's pointers.
    for (const auto& worker : workers_) worker->WaitUntilDone();
    next_ = 0;
  }

 private:
  static void Create() {
    pool_ = new MatMulWorkerPool();
    atexit(&Destroy);
  }

  // At exit: waits for a product in progress, then ends and joins every
  // thread before its record goes.
  static void Destroy() {
    pool_->mutex_.Lock();
    for (const auto& worker : pool_->workers_) worker->StopAndJoin();
    pool_->workers_.clear();
    pool_->mutex_.Unlock();
  }

  // A half keeps its matrix's data and range, not the per-row ranges.
  static MatMulOperand Half(const MatMulOperand& whole) {
    MatMulOperand half;
    half.cols = whole.cols;
    half.rows = whole.rows;
    half.data = whole.data;
    half.has_range = whole.has_range;
    half.min = whole.min;
    half.max = whole.max;
    half.data_u8 = whole.data_u8;
    return half;
  }

  static void Advance(MatMulOperand* operand, int64_t elements) {
    // Both pointers move by the same element count, and a null one stays null because
    // ComputeMatMul chooses its kernel by that.
    if (operand->data != nullptr) operand->data += elements;
    if (operand->data_u8 != nullptr) operand->data_u8 += elements;
  }

  static base::OnceWord once_;
  static MatMulWorkerPool* pool_;

  base::Mutex mutex_;  // held for a whole split product
  std::vector<std::unique_ptr<MatMulWorker>> workers_;
  int32_t next_ = 0;
};

base::OnceWord MatMulWorkerPool::once_{0};
MatMulWorkerPool* MatMulWorkerPool::pool_ = nullptr;

}  // namespace

void SetMatMulThreadStarter(ThreadStarter starter) { thread_starter = starter; }

void MatMulMultiThreaded(const MatMulOperand& a, const MatMulOperand& b, const MatMulOperand& c) {
  const int32_t m = a.rows;
  const int32_t n = b.rows;
  const int32_t k = a.cols;
  const int32_t split = m != 1 ? m : n;
  const int32_t threads = std::min(GetNumThreads(), 2);
  int64_t multiply_adds = 0;
  // m * k fits in 64 bits, but the further factor n may not; an overflowing product counts as
  // large.
  const bool huge = __builtin_mul_overflow(static_cast<int64_t>(m) * k, n, &multiply_adds);
  // A single row times a single row has nothing to split, however large k is.
  if (split < threads || threads < 2 || (!huge && multiply_adds <= kMaxUnsplitMultiplyAdds)) {
    ComputeMatMul(a, b, c);
    return;
  }
  MatMulWorkerPool::Get()->Run(a, b, c);
}

}  // namespace nelvo
}  // namespace sorvik
