// Weak references that outlive their referent safely.
//
// A WeakReferent makes a shared Proxy at its first weak reference; weak
// references hold the proxy, and the referent empties it when it dies.
// Acquire() yields a strong reference while the referent is alive and an
// empty one afterwards.
#ifndef GEO_RENDER_KAVRI_BASE_WEAKREFERENT_H_
#define GEO_RENDER_KAVRI_BASE_WEAKREFERENT_H_

#include <atomic>

#include "geo/render/kavri/base/allocatable.h"
#include "geo/render/kavri/base/referent.h"
#include "geo/render/kavri/base/shareable.h"
#include "geo/render/kavri/base/spinlock.h"

namespace kavri {
namespace base {

class WeakReferent : public Referent {
 public:
  class Proxy : public Allocatable, public Shareable {
   public:
    explicit Proxy(WeakReferent* referent) : referent_(referent) {}

   private:
    friend class WeakReferent;
    WeakReferent* referent_;  // null once the referent died; read under lock_
    SpinLock lock_;
  };

  // The proxy of `referent` for a new weak reference, made on first use.
  // A referent that no strong reference owns is reported and deleted; the
  // result then refers to nothing alive.
  static ReferentPtr<Proxy> GetProxyFor(WeakReferent* referent);

  // The proxy's referent with one more reference, or null once it is dying.
  // The caller adopts the reference.
  static WeakReferent* AcquireReferent(Proxy* proxy);

 protected:
  WeakReferent() = default;
  ~WeakReferent() override;

  // Detaches the proxy, then deletes the referent.
  void OnLastReferenceDropped() override;

 private:
  std::atomic<Proxy*> proxy_{nullptr};
};

template <typename T>
class WeakReferentRef {
 public:
  WeakReferentRef() = default;
  explicit WeakReferentRef(T* referent) { Reset(referent); }
  explicit WeakReferentRef(const ReferentPtr<T>& referent) { Reset(referent.Get()); }

  // Drops the proxy held, then refers to `referent` (nothing when null).
  void Reset(T* referent) {
    proxy_.Reset();
    if (referent != nullptr) proxy_ = WeakReferent::GetProxyFor(referent);
  }
  void Reset() { proxy_.Reset(); }

  // A strong reference to the referent while it lives, else an empty one.
  ReferentPtr<T> Acquire() const {
    ReferentPtr<T> result;
    if (!proxy_) return result;
    WeakReferent* referent = WeakReferent::AcquireReferent(proxy_.Get());
    if (referent == nullptr) return result;
    result = static_cast<T*>(referent);
    referent->Unref();  // `result` holds its own reference now
    return result;
  }

  bool IsEmpty() const { return !proxy_; }

 private:
  ReferentPtr<WeakReferent::Proxy> proxy_;
};

}  // namespace base
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_WEAKREFERENT_H_
