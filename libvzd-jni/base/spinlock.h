// A low-level lock for code that must not block in the platform mutex (the
// memory-map hook lists). Waiters spin, then poll with growing sleeps.
#ifndef VZD_BASE_SPINLOCK_H_
#define VZD_BASE_SPINLOCK_H_

#include <stdint.h>

#include <atomic>

namespace base {

class AdaptiveSpinLock {
 public:
  // Bits of the lock word.
  static constexpr uint32_t kHeld = 1;
  static constexpr uint32_t kCooperative = 2;
  static constexpr uint32_t kSleeper = 8;
  static constexpr uint32_t kWaitBits = ~uint32_t{7};  // sleeper mark or wait record

  constexpr AdaptiveSpinLock() = default;
  AdaptiveSpinLock(const AdaptiveSpinLock&) = delete;
  AdaptiveSpinLock& operator=(const AdaptiveSpinLock&) = delete;

  void Lock() {
    uint32_t v = word_.load(std::memory_order_relaxed);
    if ((v & kHeld) != 0 ||
        !word_.compare_exchange_strong(v, v | kHeld, std::memory_order_acquire)) {
      SlowLock();
    }
  }

  void Unlock() {
    uint32_t v = word_.load(std::memory_order_relaxed);
    word_.store(v & kCooperative, std::memory_order_release);
    // Waiters poll, so a word with waiters only drops its wait record here.
  }

  bool IsHeld() const { return (word_.load(std::memory_order_relaxed) & kHeld) != 0; }

  // The wait-time record of a wait from counter value `start` to `now`; never
  // the bare sleeper mark.
  static uint32_t WaitRecord(uint64_t start, uint64_t now);

 private:
  void SlowLock();
  uint32_t SpinThenTry(uint64_t start);
  uint32_t TryLock(uint32_t v, uint32_t record);

  std::atomic<uint32_t> word_{0};
};

// Holds a spin lock for its scope.
class SpinLockHolder {
 public:
  explicit SpinLockHolder(AdaptiveSpinLock* lock) : lock_(lock) { lock_->Lock(); }
  SpinLockHolder(const SpinLockHolder&) = delete;
  SpinLockHolder& operator=(const SpinLockHolder&) = delete;
  ~SpinLockHolder() { lock_->Unlock(); }

 private:
  AdaptiveSpinLock* const lock_;
};

}  // namespace base

#endif  // VZD_BASE_SPINLOCK_H_
