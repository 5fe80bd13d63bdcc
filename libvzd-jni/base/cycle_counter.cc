/*
 * Returns a raw tick count whose unit depends on the build: on 64-bit ARM, differences are not
 * nanoseconds.
 */
#include "base/cycle_counter.h"

#include <time.h>

namespace base {

uint64_t ReadCycleCounter() {
#if defined(__aarch64__)
  uint64_t value;
  asm volatile("mrs %0, cntvct_el0" : "=r"(value));
  return value;
#else
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
#endif
}

}  // namespace base
