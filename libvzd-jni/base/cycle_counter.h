// The processor's monotonic counter, for wait times and timing.
#ifndef VZD_BASE_CYCLE_COUNTER_H_
#define VZD_BASE_CYCLE_COUNTER_H_

#include <stdint.h>

namespace base {

// The virtual counter register on 64-bit ARM; elsewhere the monotonic clock in
// nanoseconds stands behind it.
uint64_t ReadCycleCounter();

}  // namespace base

#endif  // VZD_BASE_CYCLE_COUNTER_H_
