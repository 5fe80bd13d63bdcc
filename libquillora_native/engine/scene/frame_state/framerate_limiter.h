// Keeps frames coming while input is down: 60 fps for one input, 30 for the
// right mouse button or several inputs, and a last poke when the final input
// lifts. It never captures input. It takes the input handler's shape
// (OnInput, IsDisabled, Priority) so that the input dispatch can run it among
// the other handlers; the count of inputs down is the one the dispatch fills
// in before handlers see the sample.
#ifndef ENGINE_SCENE_FRAME_STATE_FRAMERATE_LIMITER_H_
#define ENGINE_SCENE_FRAME_STATE_FRAMERATE_LIMITER_H_

#include <cstdint>
#include <memory>

#include "engine/camera/camera.h"
#include "engine/input/input_data.h"
#include "engine/scene/frame_state/frame_state.h"

namespace quillora {

class FramerateLimiter {
 public:
  static constexpr int32_t kPriority = 5;
  // Input ids that only ask for one more frame.
  static constexpr uint32_t kPokeOnlyIds[] = {0x10003, 0x10004};

  explicit FramerateLimiter(std::shared_ptr<FrameState> frame_state);
  virtual ~FramerateLimiter();
  FramerateLimiter(const FramerateLimiter&) = delete;
  FramerateLimiter& operator=(const FramerateLimiter&) = delete;

  // Always 0: the input goes on to the other handlers.
  virtual int32_t OnInput(const input::InputData& data, const Camera& camera);
  bool IsDisabled() const { return false; }
  int32_t Priority() const { return kPriority; }
  // The lock held for the inputs down; null when none is.
  const FramerateLock* lock() const { return lock_.get(); }

 private:
  void ReplaceLock(uint32_t rate, const char* reason);

  bool enabled_ = true;
  std::shared_ptr<FrameState> frame_state_;
  std::unique_ptr<FramerateLock> lock_;
  int32_t last_count_ = 0;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_FRAME_STATE_FRAMERATE_LIMITER_H_
