// A task runner whose worker thread executes pushed tasks at once, while the
// GL-thread completions wait until the test releases them with
// ServiceMainThreadTasks. WaitForExecuted makes the worker's progress
// deterministic.
#ifndef ENGINE_GEOMETRY_SPATIAL_TESTING_HELD_TASK_RUNNER_H_
#define ENGINE_GEOMETRY_SPATIAL_TESTING_HELD_TASK_RUNNER_H_

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/processing/runner/task_runner.h"

namespace quillora {
namespace testing {

class HeldTaskRunner : public ITaskRunner {
 public:
  HeldTaskRunner() : worker_([this] { Work(); }) {}
  ~HeldTaskRunner() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }

  void PushTask(std::shared_ptr<Task> task) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queued_.push_back(std::move(task));
      ++pushed_;
    }
    wake_.notify_all();
  }

  // Post-executes every executed task, oldest first.
  void ServiceMainThreadTasks() override {
    std::deque<std::shared_ptr<Task>> done;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done.swap(executed_);
    }
    for (const auto& task : done) task->OnPostExecute();
  }

  // Blocks until every task pushed so far has executed.
  void WaitForExecuted() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return executed_count_ == pushed_; });
  }

  // Drops the executed tasks without completing them.
  void DropExecuted() {
    std::lock_guard<std::mutex> lock(mutex_);
    executed_.clear();
  }

  size_t pushed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushed_;
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queued_.empty(); });
      if (stop_) return;
      std::shared_ptr<Task> task = std::move(queued_.front());
      queued_.pop_front();
      lock.unlock();
      task->Execute();
      lock.lock();
      executed_.push_back(std::move(task));
      ++executed_count_;
      wake_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Task>> queued_;
  std::deque<std::shared_ptr<Task>> executed_;
  size_t pushed_ = 0;
  size_t executed_count_ = 0;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_GEOMETRY_SPATIAL_TESTING_HELD_TASK_RUNNER_H_
