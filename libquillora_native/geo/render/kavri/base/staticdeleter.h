// Process-lifetime objects: made on first use without races, destroyed at
// process exit in reverse order of registration.
//
// Every process-lifetime object registers a StaticDeleter with the one
// StaticDeleterDeleter. Making the deleter of deleters first makes the logging
// objects, so they are registered first and destroyed last: other objects may
// still log while they are destroyed.
#ifndef GEO_RENDER_KAVRI_BASE_STATICDELETER_H_
#define GEO_RENDER_KAVRI_BASE_STATICDELETER_H_

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "geo/render/kavri/base/shareable.h"

namespace kavri {
namespace base {

class StaticDeleterBase {
 public:
  explicit StaticDeleterBase(const char* label) : label_(label) {}
  StaticDeleterBase(const StaticDeleterBase&) = delete;
  StaticDeleterBase& operator=(const StaticDeleterBase&) = delete;
  virtual ~StaticDeleterBase() = default;

  // Names the registered type, e.g. "AllocationManager*".
  const std::string& label() const { return label_; }

 private:
  std::string label_;
};

// Owns one process-lifetime instance. Destroying it empties the instance
// pointer first, so that nothing reaches the destroyed object through it.
template <typename T>
class StaticDeleter : public StaticDeleterBase {
 public:
  StaticDeleter(const char* label, T* instance, std::atomic<T*>* instance_pointer)
      : StaticDeleterBase(label), instance_(instance), instance_pointer_(instance_pointer) {}
  ~StaticDeleter() override {
    if (instance_pointer_ != nullptr) instance_pointer_->store(nullptr, std::memory_order_release);
    delete instance_;
  }

 private:
  T* instance_;
  std::atomic<T*>* instance_pointer_;
};

class StaticDeleterDeleter : public Shareable {
 public:
  // The deleter of deleters, made on first use. The process holds one
  // reference to it, dropped by an exit handler.
  static StaticDeleterDeleter* GetInstance();

  // True once exit processing has destroyed every process-lifetime object.
  // From then on no process-lifetime object is made again.
  static bool IsTornDown();

  template <typename T>
  void Register(const char* label, T* instance, std::atomic<T*>* instance_pointer) {
    std::lock_guard<std::mutex> lock(mutex_);
    deleters_.push_back(new StaticDeleter<T>(label, instance, instance_pointer));
  }

  // The labels of the registered deleters, in order of registration.
  std::vector<std::string> GetLabels();

 private:
  StaticDeleterDeleter();
  ~StaticDeleterDeleter() override;

  std::mutex mutex_;
  std::vector<StaticDeleterBase*> deleters_;
};

// The getter of a process-lifetime object: returns the published instance,
// else makes one with `make()` and publishes it by compare-and-swap. The
// thread that loses a race deletes its own object; the winner registers its
// object with the deleter of deleters. Returns null after exit teardown.
template <typename T, typename MakeFn>
T* GetProcessLifetimeObject(std::atomic<T*>* instance_pointer, const char* label, MakeFn make) {
  T* current = instance_pointer->load(std::memory_order_acquire);
  if (current != nullptr) return current;
  if (StaticDeleterDeleter::IsTornDown()) return nullptr;
  T* made = make();
  T* expected = nullptr;
  if (!instance_pointer->compare_exchange_strong(expected, made, std::memory_order_acq_rel,
                                                 std::memory_order_acquire)) {
    delete made;
    return expected;
  }
  StaticDeleterDeleter::GetInstance()->Register(label, made, instance_pointer);
  return instance_pointer->load(std::memory_order_acquire);
}

}  // namespace base
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_STATICDELETER_H_
