// The wall clock.
#ifndef VZD_BASE_PORT_GET_CURRENT_TIME_POSIX_H_
#define VZD_BASE_PORT_GET_CURRENT_TIME_POSIX_H_

#include <stdint.h>

namespace base {

// Nanoseconds since the Unix epoch by the real-time clock. A failing clock is
// a raw fatal check.
int64_t WallTimeNanos();

}  // namespace base

#endif  // VZD_BASE_PORT_GET_CURRENT_TIME_POSIX_H_
