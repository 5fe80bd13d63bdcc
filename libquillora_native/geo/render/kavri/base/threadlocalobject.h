// One T per thread over a platform thread-local storage key. Every T made is
// kept in a list and deleted with the ThreadLocalObject, so a thread that ends
// leaves its T in place until then.
#ifndef GEO_RENDER_KAVRI_BASE_THREADLOCALOBJECT_H_
#define GEO_RENDER_KAVRI_BASE_THREADLOCALOBJECT_H_

#include <mutex>
#include <vector>

#include "geo/render/kavri/base/threadlocalstorage.h"

namespace kavri {
namespace base {

template <typename T>
class ThreadLocalObject {
 public:
  ThreadLocalObject() : key_(port::CreateThreadLocalStorageKey()) {}
  ThreadLocalObject(const ThreadLocalObject&) = delete;
  ThreadLocalObject& operator=(const ThreadLocalObject&) = delete;
  ~ThreadLocalObject() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (T* instance : instances_) delete instance;
      instances_.clear();
    }
    port::DeleteThreadLocalStorageKey(key_);
  }

  // The calling thread's T, made on its first call; null without a key.
  T* Get() {
    if (auto* value = static_cast<T*>(port::GetThreadLocalStorage(key_))) return value;
    if (key_ == port::kInvalidThreadLocalStorageKey) return nullptr;
    T* made = new T;
    port::SetThreadLocalStorage(key_, made);
    std::lock_guard<std::mutex> lock(mutex_);
    instances_.push_back(made);
    return made;
  }

  bool HasKey() const { return key_ != port::kInvalidThreadLocalStorageKey; }

 private:
  port::ThreadLocalStorageKey key_;
  std::mutex mutex_;
  std::vector<T*> instances_;
};

}  // namespace base
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_THREADLOCALOBJECT_H_
