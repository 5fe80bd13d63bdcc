/*
 * Runs pushed tasks on one worker and posts them from the thread that services the runner. A task
 * moves from pending_ through the worker's own hands to completed_, then to ready_. The mutex
 * guards pending_, completed_ and stop_; ready_, in_flight_ and the framerate lock are used
 * without it.
 */
#include "engine/processing/runner/task_runner.h"

#include <utility>

#include "engine/util/dbg/log.h"

namespace quillora {

TaskRunner::TaskRunner(std::shared_ptr<FrameState> frame_state)
    : frame_state_(std::move(frame_state)) {
  worker_ = std::thread([this] { WorkerLoop(); });
}

TaskRunner::~TaskRunner() {
  QN_LOG(kLogCategoryTasksAndTools, "workqueue dtor");
  {
    // Set under the mutex so the worker cannot miss it between testing stop_ and starting to wait.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
  framerate_lock_.reset();
  frame_state_.reset();
}

void TaskRunner::PushTask(std::shared_ptr<Task> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(task));
  }
  ++in_flight_;
  // One request covers every task in flight; it goes with the last post.
  if (framerate_lock_ == nullptr) {
    framerate_lock_ =
        frame_state_->AcquireFramerateLock(kBusyFramerate, "task runner pushing a task");
  }
  wake_.notify_all();
}

void TaskRunner::ServiceMainThreadTasks() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ready_.empty()) {
      ready_.swap(completed_);
    } else {
      for (std::shared_ptr<Task>& task : completed_) ready_.push_back(std::move(task));
      completed_.clear();
    }
  }
  while (!ready_.empty()) {
    std::shared_ptr<Task> task = std::move(ready_.front());
    ready_.pop_front();
    // Counted down after the post, so a nested service never sees zero and drops the request
    // early.
    task->OnPostExecute();
    --in_flight_;
  }
  if (in_flight_ == 0) framerate_lock_.reset();
}

void TaskRunner::WorkerLoop() {
  std::shared_ptr<Task> done;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Done before the stop_ test, so a task finishing during shutdown still lands in completed_.
    if (done != nullptr) completed_.push_back(std::move(done));
    if (stop_) break;
    if (pending_.empty()) {
      wake_.wait(lock);
      continue;
    }
    std::shared_ptr<Task> task = std::move(pending_.front());
    pending_.pop_front();
    lock.unlock();
    task->Execute();
    done = std::move(task);
    lock.lock();
  }
  lock.unlock();
  QN_LOG(kLogCategoryTasksAndTools, "taskrunner thread exit");
}

}  // namespace quillora
