// The frame state as the background-work code sees it: the task runner, the
// element adders and the sequence point tasks take an IFrameStateAccess, and
// the engine hands them this one over its FrameState.
#ifndef ENGINE_SCENE_FRAME_STATE_FRAME_STATE_ACCESS_H_
#define ENGINE_SCENE_FRAME_STATE_FRAME_STATE_ACCESS_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/processing/runner/frame_state_access.h"
#include "engine/scene/frame_state/frame_state.h"

namespace quillora {

class FrameStateAccess : public IFrameStateAccess {
 public:
  explicit FrameStateAccess(std::shared_ptr<FrameState> frame_state);

  // A FramerateLock behind the untyped handle.
  util::unique_void_ptr AcquireFramerateLock(uint32_t fps, const std::string& reason) override;
  double GetFrameTime() const override;
  void AddSequencePoint(int32_t sequence_id) override;

 private:
  std::shared_ptr<FrameState> frame_state_;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_FRAME_STATE_FRAME_STATE_ACCESS_H_
