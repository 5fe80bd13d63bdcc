// The handles a JNI class has handed to the host and not yet taken back.
// Handles stay plain addresses; the table lets a native refuse a zero, freed
// or made-up handle instead of following it.
#ifndef JNI_LIVE_HANDLES_H_
#define JNI_LIVE_HANDLES_H_

#include <jni.h>

#include <mutex>
#include <unordered_set>

namespace quillora {
namespace jni {

class LiveHandles {
 public:
  void Add(jlong handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    handles_.insert(handle);
  }
  // False when the handle was not live.
  bool Remove(jlong handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return handles_.erase(handle) != 0;
  }
  bool Contains(jlong handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handle != 0 && handles_.count(handle) != 0;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_set<jlong> handles_;
};

}  // namespace jni
}  // namespace quillora

#endif  // JNI_LIVE_HANDLES_H_
