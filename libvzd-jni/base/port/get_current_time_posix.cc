/*
 * Reads the real-time clock and folds seconds and nanoseconds into one 64-bit count.
 */
#include "base/port/get_current_time_posix.h"

#include <time.h>

#include "base/logging.h"

namespace base {

int64_t WallTimeNanos() {
  struct timespec ts;
  RAW_CHECK_AT("base/port/get_current_time_posix", 15, clock_gettime(CLOCK_REALTIME, &ts) == 0,
               "Failed to read real-time clock.");
  // Widened before multiplying: with a 32-bit tv_sec the product would overflow from 3 seconds on.
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace base
