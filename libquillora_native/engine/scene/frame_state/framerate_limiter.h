// Keeps frames coming while input is down: 60 fps for one input, 30 for the
// right mouse button or several inputs, and a last poke when the final input
// lifts. It never captures input. It runs among the input dispatch's
// handlers; the count of inputs down is the one the dispatch fills in before
// handlers see the sample.
#ifndef ENGINE_SCENE_FRAME_STATE_FRAMERATE_LIMITER_H_
#define ENGINE_SCENE_FRAME_STATE_FRAMERATE_LIMITER_H_

#include <cstdint>
#include <memory>

#include "engine/camera/camera.h"
#include "engine/input/input_data.h"
#include "engine/input/input_handler.h"
#include "engine/scene/frame_state/frame_state.h"

namespace quillora {

class FramerateLimiter : public input::InputHandler {
 public:
  // Input ids that only ask for one more frame.
  static constexpr uint32_t kPokeOnlyIds[] = {0x10003, 0x10004};

  // Registers with `dispatch` when one is given.
  FramerateLimiter(std::shared_ptr<FrameState> frame_state,
                   std::shared_ptr<input::InputDispatch> dispatch);
  ~FramerateLimiter() override;

  // Always 0: the input goes on to the other handlers.
  int32_t OnInput(input::InputData& data, const Camera& camera) override;
  // The lock held for the inputs down; null when none is.
  const FramerateLock* lock() const { return lock_.get(); }

 private:
  void ReplaceLock(uint32_t rate, const char* reason);

  std::shared_ptr<FrameState> frame_state_;
  std::unique_ptr<FramerateLock> lock_;
  int32_t last_count_ = 0;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_FRAME_STATE_FRAMERATE_LIMITER_H_
