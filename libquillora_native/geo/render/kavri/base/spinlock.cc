/*
 * Takes the lock by swapping the state byte from 0 to 1, spinning at first and yielding when
 * contention lasts.
 */
#include "geo/render/kavri/base/spinlock.h"

#include <sched.h>

namespace kavri {
namespace base {

void SpinLock::Lock() {
  constexpr int kSpinsBeforeYield = 1000;
  int failures = 0;
  for (;;) {
    // A failed exchange overwrites this with the value it saw, so it is set to 0 again for each
    // attempt.
    uint8_t expected = 0;
    if (state_.compare_exchange_weak(expected, 1, std::memory_order_acquire,
                                     std::memory_order_relaxed)) {
      return;
    }
    if (failures > kSpinsBeforeYield) {
      sched_yield();
    } else {
      ++failures;
    }
  }
}

}  // namespace base
}  // namespace kavri
