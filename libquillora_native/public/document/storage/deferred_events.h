// Events that a document must not send while it holds its lock: a listener
// that calls back into the document from one (the host through JNI) would
// deadlock on the non-recursive lock. They are queued under the lock and sent
// after it is released, in the order they were queued, also across threads.
#ifndef PUBLIC_DOCUMENT_STORAGE_DEFERRED_EVENTS_H_
#define PUBLIC_DOCUMENT_STORAGE_DEFERRED_EVENTS_H_

#include <deque>
#include <functional>
#include <mutex>

namespace quillora {

class DeferredEvents {
 public:
  void Post(std::function<void()> event);

  // Sends every queued event, oldest first, with no lock held. While one
  // thread sends, events queued by others (or by its own listeners) join its
  // run instead of starting a second one, so the order stays the queue's.
  void Flush();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool flushing_ = false;
};

// Queues the event when `deferred` is set, else sends it at once.
inline void SendOrPost(DeferredEvents* deferred, std::function<void()> event) {
  if (deferred == nullptr) {
    event();
  } else {
    deferred->Post(std::move(event));
  }
}

}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_STORAGE_DEFERRED_EVENTS_H_
