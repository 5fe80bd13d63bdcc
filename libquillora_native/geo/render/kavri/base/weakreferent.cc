#include "geo/render/kavri/base/weakreferent.h"

#include "geo/render/kavri/base/logging.h"

namespace kavri {
namespace base {
namespace {

// The site of the ownership report, as the header spells it.
constexpr char kWeakReferentLogFile[] = "./geo/render/kavri/base/weakreferent";
constexpr int kWeakReferentLogLine = 272;

}  // namespace

WeakReferent::~WeakReferent() = default;

ReferentPtr<WeakReferent::Proxy> WeakReferent::GetProxyFor(WeakReferent* referent) {
  if (referent->GetRefCount() == 0) {
    LogMessage(kWeakReferentLogFile, kWeakReferentLogLine, port::kError).stream()
        << "Input pointer was not owned by a ReferentPtr and will "
        << "be deleted";
  }
  // Keeps the referent alive while the proxy is found or made; for a referent
  // that nobody owned, dropping it at the end deletes it.
  ReferentPtr<WeakReferent> hold(referent);
  Proxy* proxy = referent->proxy_.load(std::memory_order_acquire);
  if (proxy == nullptr) {
    Proxy* made = new (referent->GetAllocator()) Proxy(referent);
    if (made == nullptr) return ReferentPtr<Proxy>();  // the allocator had no memory
    made->Ref();  // the referent's reference
    Proxy* expected = nullptr;
    if (referent->proxy_.compare_exchange_strong(expected, made, std::memory_order_acq_rel,
                                                 std::memory_order_acquire)) {
      proxy = made;
    } else {
      made->Unref();  // another thread installed one first
      proxy = expected;
    }
  }
  return ReferentPtr<Proxy>(proxy);
}

WeakReferent* WeakReferent::AcquireReferent(Proxy* proxy) {
  SpinLockGuard lock(&proxy->lock_);
  WeakReferent* referent = proxy->referent_;
  if (referent == nullptr) return nullptr;
  // A count of 0 before the increment means the referent is dying. The test
  // reference is taken back without running OnLastReferenceDropped().
  if (referent->ref_count_.fetch_add(1, std::memory_order_seq_cst) == 0) {
    referent->ref_count_.fetch_sub(1, std::memory_order_seq_cst);
    return nullptr;
  }
  return referent;
}

void WeakReferent::OnLastReferenceDropped() {
  Proxy* proxy = proxy_.exchange(nullptr, std::memory_order_acq_rel);
  if (proxy != nullptr) {
    {
      SpinLockGuard lock(&proxy->lock_);
      proxy->referent_ = nullptr;
    }
    proxy->Unref();
  }
  delete this;
}

}  // namespace base
}  // namespace kavri
