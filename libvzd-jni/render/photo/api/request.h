// Work the renderer hands to Java: pending requests (answered with a response)
// and tasks (run on a Java worker). The renderer owns each object; Java holds a
// small container that points at it. Either side may let go first: object and
// container share one mutex, which lives until both are gone, and every access
// to the pointer pair and every call through a container happens under it.
#ifndef VZD_RENDER_PHOTO_API_REQUEST_H_
#define VZD_RENDER_PHOTO_API_REQUEST_H_

#include <stdint.h>

#include <memory>

#include "base/port/mutex.h"

namespace vzd_photo {
namespace api {

using SharedMutex = std::shared_ptr<base::Mutex>;

template <typename Req, typename Resp>
class RequestContainer;

template <typename Req, typename Resp>
class Request {
 public:
  using Container = RequestContainer<Req, Resp>;

  Request() : mutex_(std::make_shared<base::Mutex>()) {}
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  // A concrete request that containers may still reach calls Unwrap() first
  // in its own destructor, so no call arrives while it is torn down.
  virtual ~Request() { Unwrap(); }

  // Takes the response (null: the fetch failed). Mutex held.
  virtual void OnComplete(std::unique_ptr<Resp> response) = 0;
  virtual Req GetRequest() const = 0;
  // Java wrapped the request in a container. Mutex held.
  virtual void OnAccepted() = 0;

  // Cuts the link to the container, if any: later container calls are no-ops.
  void Unwrap();

 private:
  friend class RequestContainer<Req, Resp>;
  Container* container_ = nullptr;
  SharedMutex mutex_;
};

template <typename Req, typename Resp>
class RequestContainer {
 public:
  // Wraps `request` and tells it so.
  explicit RequestContainer(Request<Req, Resp>* request) : request_(request), mutex_(request->mutex_) {
    base::MutexLock lock(mutex_.get());
    request->container_ = this;
    request->OnAccepted();
  }
  RequestContainer(const RequestContainer&) = delete;
  RequestContainer& operator=(const RequestContainer&) = delete;
  ~RequestContainer() {
    base::MutexLock lock(mutex_.get());
    if (request_ != nullptr) request_->container_ = nullptr;
  }

  // The request message, or an empty one once the request is gone.
  Req RawRequest() const {
    base::MutexLock lock(mutex_.get());
    return request_ != nullptr ? request_->GetRequest() : Req();
  }

  // Hands the response to the request; destroys it when the request is gone.
  void Complete(std::unique_ptr<Resp> response) {
    base::MutexLock lock(mutex_.get());
    if (request_ != nullptr) request_->OnComplete(std::move(response));
    // An unclaimed response is destroyed under the lock: it never escapes.
  }

 private:
  friend class Request<Req, Resp>;
  Request<Req, Resp>* request_;
  SharedMutex mutex_;
};

template <typename Req, typename Resp>
void Request<Req, Resp>::Unwrap() {
  base::MutexLock lock(mutex_.get());
  if (container_ != nullptr) {
    container_->request_ = nullptr;
    container_ = nullptr;
  }
}

class TaskContainer;

class Task {
 public:
  // A retained task stays the renderer's when Java releases its container;
  // otherwise releasing the container destroys it.
  explicit Task(bool retained) : retained_(retained ? 1 : 0), mutex_(std::make_shared<base::Mutex>()) {}
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  // As for requests: a concrete task that may still be reached calls Unwrap()
  // first in its own destructor.
  virtual ~Task() { Unwrap(); }

  // Mutex held.
  virtual void Run() = 0;

  void Unwrap();
  bool retained() const { return retained_ != 0; }

 private:
  friend class TaskContainer;
  int32_t retained_;
  TaskContainer* container_ = nullptr;
  SharedMutex mutex_;
};

class TaskContainer {
 public:
  explicit TaskContainer(Task* task);
  TaskContainer(const TaskContainer&) = delete;
  TaskContainer& operator=(const TaskContainer&) = delete;
  // Unwraps, and destroys the task unless it is retained.
  ~TaskContainer();

  // Runs the task if it still exists.
  void Run();

 private:
  friend class Task;
  Task* task_;
  SharedMutex mutex_;
};

}  // namespace api
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_API_REQUEST_H_
