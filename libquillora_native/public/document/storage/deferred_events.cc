/*
 * Keeps a queue that one thread at a time drains, unlocking around each event so that a listener
 * may post or flush again.
 */
#include "public/document/storage/deferred_events.h"

#include <utility>

namespace quillora {

void DeferredEvents::Post(std::function<void()> event) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(event));
}

void DeferredEvents::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (flushing_) return;
  flushing_ = true;
  while (!queue_.empty()) {
    // Moved out before unlocking, because other threads may change the deque meanwhile.
    std::function<void()> event = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    event();
    lock.lock();
  }
  flushing_ = false;
}

}  // namespace quillora
