// The renderers' input contact and clock for tests.
#ifndef ENGINE_RENDERING_COMPOSITING_TESTING_FAKE_INPUT_CONTACT_H_
#define ENGINE_RENDERING_COMPOSITING_TESTING_FAKE_INPUT_CONTACT_H_

#include "engine/rendering/compositing/input_contact.h"
#include "engine/util/time/wall_clock.h"

namespace quillora {
namespace testing {

class FakeInputContact : public IInputContact {
 public:
  size_t active_stream_count() const override { return count; }
  size_t count = 0;
};

// A clock that moves only when told, or by `tick` at every reading.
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

#endif  // ENGINE_RENDERING_COMPOSITING_TESTING_FAKE_INPUT_CONTACT_H_
