// Intrusive reference counting: Shareable objects held through ReferentPtr.
#ifndef GEO_RENDER_KAVRI_BASE_SHAREABLE_H_
#define GEO_RENDER_KAVRI_BASE_SHAREABLE_H_

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace kavri {
namespace base {

class WeakReferent;

// An object with an atomic reference count, 0 when new. The drop that takes
// the count from 1 to 0 calls OnLastReferenceDropped(), which deletes the
// object unless a subclass decides otherwise.
class Shareable {
 public:
  Shareable() = default;
  Shareable(const Shareable&) = delete;
  Shareable& operator=(const Shareable&) = delete;
  virtual ~Shareable() = default;

  void Ref() const { ref_count_.fetch_add(1, std::memory_order_seq_cst); }
  void Unref() const {
    if (ref_count_.fetch_sub(1, std::memory_order_seq_cst) == 1) {
      const_cast<Shareable*>(this)->OnLastReferenceDropped();
    }
  }
  int32_t GetRefCount() const { return ref_count_.load(std::memory_order_seq_cst); }

 protected:
  virtual void OnLastReferenceDropped() { delete this; }

 private:
  // Weak references briefly raise the count of a referent to test whether it
  // is still alive, without ever running OnLastReferenceDropped().
  friend class WeakReferent;
  mutable std::atomic<int32_t> ref_count_{0};
};

// A strong reference to a Shareable T. Keeps both the object pointer and the
// pointer to its Shareable part, through which the count changes.
template <typename T>
class ReferentPtr {
 public:
  ReferentPtr() = default;
  ReferentPtr(T* object) { Reset(object); }  // NOLINT: implicit like a pointer
  ReferentPtr(const ReferentPtr& other) { Reset(other.object_); }
  ReferentPtr(ReferentPtr&& other) noexcept
      : object_(other.object_), shareable_(other.shareable_) {
    other.object_ = nullptr;
    other.shareable_ = nullptr;
  }
  template <typename U, typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  ReferentPtr(const ReferentPtr<U>& other) {  // NOLINT: implicit upcast
    Reset(other.Get());
  }
  ~ReferentPtr() { Reset(); }

  ReferentPtr& operator=(const ReferentPtr& other) {
    Reset(other.object_);
    return *this;
  }
  ReferentPtr& operator=(ReferentPtr&& other) noexcept {
    if (this != &other) {
      const Shareable* old = shareable_;
      object_ = other.object_;
      shareable_ = other.shareable_;
      other.object_ = nullptr;
      other.shareable_ = nullptr;
      if (old != nullptr) old->Unref();
    }
    return *this;
  }
  ReferentPtr& operator=(T* object) {
    Reset(object);
    return *this;
  }

  // Points at `object`: takes a reference on it, then drops the old one.
  // Pointing at the object already held changes nothing.
  void Reset(T* object) {
    if (object == object_) return;
    const Shareable* old = shareable_;
    object_ = object;
    shareable_ = object;
    if (shareable_ != nullptr) shareable_->Ref();
    if (old != nullptr) old->Unref();
  }
  // Empties the reference: stores nulls first, then drops the old reference.
  void Reset() {
    const Shareable* old = shareable_;
    object_ = nullptr;
    shareable_ = nullptr;
    if (old != nullptr) old->Unref();
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const ReferentPtr& other) const { return object_ == other.object_; }
  bool operator!=(const ReferentPtr& other) const { return object_ != other.object_; }

 private:
  T* object_ = nullptr;
  const Shareable* shareable_ = nullptr;
};

}  // namespace base
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_SHAREABLE_H_
