/*
 * Reads the monotonic clock as seconds and shifts it by the reading taken at construction.
 */
#include "engine/util/time/wall_clock.h"

#include <time.h>

#include "engine/util/dbg/errors.h"

namespace quillora {

double WallClock::SystemTime() const {
  timespec ts{};
  const bool ok = clock_gettime(CLOCK_MONOTONIC, &ts) == 0;
  Expect(ok, "clock_gettime(CLOCK_MONOTONIC, &ts) == 0", __PRETTY_FUNCTION__, __FILE__, __LINE__);
  if (!ok) return 0.0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1000000000.0;
}

// Near 2^32 a double advances in steps of 2^-20 s, about one microsecond.
double WallClock::CurrentTime() const { return SystemTime() - start_ + kStartTime; }

}  // namespace quillora
