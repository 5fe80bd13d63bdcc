// A clock for the renderers' tests and benchmarks.
#ifndef ENGINE_RENDERING_COMPOSITING_TESTING_FAKE_CLOCK_H_
#define ENGINE_RENDERING_COMPOSITING_TESTING_FAKE_CLOCK_H_

#include "engine/util/time/wall_clock.h"

namespace quillora {
namespace testing {

// Moves only when told, or by `tick` at every reading.
class FakeClock : public WallClockInterface {
 public:
  double CurrentTime() const override {
    const double t = now;
    now += tick;
    return t;
  }
  mutable double now = 1000;
  double tick = 0;
};

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_TESTING_FAKE_CLOCK_H_
