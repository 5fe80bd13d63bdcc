#include "engine/scene/frame_state/framerate_limiter.h"

#include <utility>

namespace quillora {

FramerateLimiter::FramerateLimiter(std::shared_ptr<FrameState> frame_state,
                                   std::shared_ptr<input::InputDispatch> dispatch)
    : InputHandler(input::kFramerateLimiterPriority), frame_state_(std::move(frame_state)) {
  if (dispatch != nullptr) RegisterForInput(std::move(dispatch));
}

// The lock first, while the frame state it returns to is still held.
FramerateLimiter::~FramerateLimiter() {
  lock_.reset();
  frame_state_.reset();
}

void FramerateLimiter::ReplaceLock(uint32_t rate, const char* reason) {
  // The new lock is held before the old one goes, so the target never dips.
  std::unique_ptr<FramerateLock> next = frame_state_->AcquireFramerateLock(rate, reason);
  lock_ = std::move(next);
}

int32_t FramerateLimiter::OnInput(input::InputData& data, const Camera&) {
  for (uint32_t id : kPokeOnlyIds) {
    if (data.id == id) {
      frame_state_->Poke();
      return 0;
    }
  }
  const int32_t count = static_cast<int32_t>(data.activeCount);
  if (count == last_count_) return 0;
  if (count == 0) {
    frame_state_->Poke();
    lock_.reset();
  } else if (count == 1 && data.Get(input::Right)) {
    ReplaceLock(30, "right mouse button down");
  } else if (count == 1) {
    ReplaceLock(60, "single input down");
  } else {
    ReplaceLock(30, "multiple inputs down");
  }
  last_count_ = count;
  return 0;
}

}  // namespace quillora
