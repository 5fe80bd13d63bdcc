// Runs animations: once a frame every running animation takes one step at the
// frame's time, and while any runs the controller holds a 60 fps lock. It
// never owns an animation. The element controller keeps one queue per
// element, so that an element's animations run one after another while those
// of different elements run together.
#ifndef ENGINE_UTIL_ANIMATION_ANIMATION_CONTROLLER_H_
#define ENGINE_UTIL_ANIMATION_ANIMATION_CONTROLLER_H_

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/types/element_id.h"
#include "engine/scene/types/event_dispatch.h"
#include "engine/util/animation/animation.h"

namespace quillora {

class AnimationController {
 public:
  static constexpr uint32_t kFramerate = 60;

  explicit AnimationController(std::shared_ptr<FrameState> frame_state);
  ~AnimationController();
  AnimationController(const AnimationController&) = delete;
  AnimationController& operator=(const AnimationController&) = delete;

  // Starts running `animation`, which the caller keeps; one already running
  // is left as it is.
  void AddAnimation(Animation* animation);
  // Steps every running animation at the frame time; drops the lock when
  // none is left.
  void Update();

  size_t RunningCount() const { return animations_->ListenerCount(); }
  bool HoldsFramerateLock() const { return framerate_lock_ != nullptr; }

 private:
  std::shared_ptr<EventDispatch<Animation>> animations_;
  std::shared_ptr<FrameState> frame_state_;
  std::unique_ptr<FramerateLock> framerate_lock_;
};

class ElementAnimationController {
 public:
  explicit ElementAnimationController(std::shared_ptr<AnimationController> animations);
  ElementAnimationController(const ElementAnimationController&) = delete;
  ElementAnimationController& operator=(const ElementAnimationController&) = delete;

  // Appends to the element's queue, starting the queue when it was idle.
  void Enqueue(ElementId id, std::unique_ptr<Animation> animation);

 private:
  std::shared_ptr<AnimationController> animations_;
  // An element's queue stays once made.
  std::unordered_map<ElementId, std::unique_ptr<SequentialAnimation>> queues_;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_ANIMATION_ANIMATION_CONTROLLER_H_
