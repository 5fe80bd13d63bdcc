/*
 * Slow path of the spin lock, entered when the inline attempt in Lock fails. SlowLock alternates
 * bounded spinning with growing delays and leaves when TryLock returns a value without kHeld,
 * which means that this thread took the lock.
 */
#include "base/spinlock.h"

#include <algorithm>

#include "base/cycle_counter.h"
#include "base/spin_wait.h"

namespace base {

// Elapsed ticks in units of 128, capped at 29 bits so that the shift by 3 loses nothing and leaves
// the flag bits clear. For example 384 gives 3, stored as 24.
uint32_t AdaptiveSpinLock::WaitRecord(uint64_t start, uint64_t now) {
  const uint64_t ticks = std::min<uint64_t>((now - start) >> 7, 0x1fffffff);
  const uint32_t record = static_cast<uint32_t>(ticks << 3);
  return record == kSleeper ? 2 * kSleeper : record;
}

uint32_t AdaptiveSpinLock::TryLock(uint32_t v, uint32_t record) {
  if ((v & kHeld) != 0) return v;
  word_.compare_exchange_strong(v, v | kHeld | record, std::memory_order_acquire);
  return v;  // on success still the value read, on failure the value seen
}

uint32_t AdaptiveSpinLock::SpinThenTry(uint64_t start) {
  uint32_t v;
  int reads = 0;
  // Reads at least once, even with a SpinCount of 0.
  do {
    v = word_.load(std::memory_order_relaxed);
    ++reads;
  } while ((v & kHeld) != 0 && reads < internal::SpinCount);
  return TryLock(v, WaitRecord(start, ReadCycleCounter()));
}

void AdaptiveSpinLock::SlowLock() {
  const uint64_t start = ReadCycleCounter();
  uint32_t v = SpinThenTry(start);
  int n = 0;
  while ((v & kHeld) != 0) {
    // Unlock drops the wait bits, so the sleeper mark may have to be set again in a later round.
    if ((v & kWaitBits) == 0) {
      if (word_.compare_exchange_strong(v, v | kSleeper, std::memory_order_acquire)) {
        v |= kSleeper;
      } else if ((v & kHeld) == 0) {
        // The lock came free while marking; try it at once instead of sleeping.
        v = TryLock(v, WaitRecord(start, ReadCycleCounter()));
        continue;
      }
    }
    // Counting starts at 1, which skips SpinDelay's empty round 0, since SpinThenTry has already
    // spun.
    ++n;
    internal::SpinDelay(&word_, v, n, (v & kCooperative) != 0 ? 1 : 0);
    v = SpinThenTry(start);
  }
}

}  // namespace base
