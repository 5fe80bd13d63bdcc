#include "render/photo/api/request.h"

namespace vzd_photo {
namespace api {

void Task::Unwrap() {
  base::MutexLock lock(mutex_.get());
  if (container_ != nullptr) {
    container_->task_ = nullptr;
    container_ = nullptr;
  }
}

TaskContainer::TaskContainer(Task* task) : task_(task), mutex_(task->mutex_) {
  base::MutexLock lock(mutex_.get());
  task->container_ = this;
}

TaskContainer::~TaskContainer() {
  std::unique_ptr<Task> owned;
  {
    base::MutexLock lock(mutex_.get());
    if (task_ != nullptr) {
      task_->container_ = nullptr;
      if (!task_->retained()) owned.reset(task_);
      task_ = nullptr;
    }
  }
  // Destroyed outside the lock: its destructor takes the mutex again and finds
  // no container.
}

void TaskContainer::Run() {
  base::MutexLock lock(mutex_.get());
  if (task_ != nullptr) task_->Run();
}

}  // namespace api
}  // namespace vzd_photo
