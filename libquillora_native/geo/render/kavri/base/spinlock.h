// A one-byte spin lock for very short critical sections.
#ifndef GEO_RENDER_KAVRI_BASE_SPINLOCK_H_
#define GEO_RENDER_KAVRI_BASE_SPINLOCK_H_

#include <atomic>
#include <cstdint>

namespace kavri {
namespace base {

class SpinLock {
 public:
  SpinLock() = default;
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  // Spins on a compare-and-swap; after 1000 failed attempts it yields the
  // processor after every further failure.
  void Lock();
  void Unlock() { state_.store(0, std::memory_order_release); }

 private:
  std::atomic<uint8_t> state_{0};
};

class SpinLockGuard {
 public:
  explicit SpinLockGuard(SpinLock* lock) : lock_(lock) { lock_->Lock(); }
  ~SpinLockGuard() { lock_->Unlock(); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;

 private:
  SpinLock* lock_;
};

}  // namespace base
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_SPINLOCK_H_
