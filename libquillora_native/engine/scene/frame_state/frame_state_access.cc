/*
 * Forwards to the FrameState it shares ownership of, adding no state.
 */
#include "engine/scene/frame_state/frame_state_access.h"

#include <utility>

namespace quillora {

FrameStateAccess::FrameStateAccess(std::shared_ptr<FrameState> frame_state)
    : frame_state_(std::move(frame_state)) {}

util::unique_void_ptr FrameStateAccess::AcquireFramerateLock(uint32_t fps,
                                                             const std::string& reason) {
  // Ownership passes to the untyped handle, which has to end in the FramerateLock destructor,
  // since only that gives the rate back.
  return util::make_unique_void(frame_state_->AcquireFramerateLock(fps, reason).release());
}

double FrameStateAccess::GetFrameTime() const { return frame_state_->GetFrameTime(); }

void FrameStateAccess::AddSequencePoint(int32_t sequence_id) {
  frame_state_->AddReachedSequencePoint(sequence_id);
}

}  // namespace quillora
