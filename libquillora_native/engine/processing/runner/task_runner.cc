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
  // The new request is held before the old one goes, so the rate never dips.
  std::unique_ptr<FramerateLock> lock =
      frame_state_->AcquireFramerateLock(kBusyFramerate, "task runner pushing a task");
  framerate_lock_.swap(lock);
  lock.reset();
  wake_.notify_all();
}

void TaskRunner::ServiceMainThreadTasks() {
  for (;;) {
    std::shared_ptr<Task> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (completed_.empty()) break;
      task = std::move(completed_.front());
      completed_.pop_front();
    }
    task->OnPostExecute();
    --in_flight_;
  }
  if (in_flight_ == 0) framerate_lock_.reset();
}

void TaskRunner::WorkerLoop() {
  for (;;) {
    std::shared_ptr<Task> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) break;
      if (!pending_.empty()) {
        task = std::move(pending_.front());
        pending_.pop_front();
      }
    }
    if (task != nullptr) {
      task->Execute();
      std::lock_guard<std::mutex> lock(mutex_);
      completed_.push_back(std::move(task));
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_) break;
    if (pending_.empty()) wake_.wait(lock);
  }
  QN_LOG(kLogCategoryTasksAndTools, "taskrunner thread exit");
}

}  // namespace quillora
