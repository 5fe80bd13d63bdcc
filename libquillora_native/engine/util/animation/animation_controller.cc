/*
 * Steps the registered animations from the frame clock and holds a frame rate lock while there are
 * any. AddAnimation takes the lock, and Update gives it back once the dispatch is empty. Element
 * queues run as ordinary animations in the same dispatch.
 */
#include "engine/util/animation/animation_controller.h"

#include <utility>

#include "engine/util/dbg/log.h"

namespace quillora {

AnimationController::AnimationController(std::shared_ptr<FrameState> frame_state)
    : animations_(std::make_shared<EventDispatch<Animation>>()),
      frame_state_(std::move(frame_state)) {}

// The lock goes back while the frame state is still held.
AnimationController::~AnimationController() { framerate_lock_.reset(); }

void AnimationController::AddAnimation(Animation* animation) {
  if (framerate_lock_ == nullptr) {
    framerate_lock_ = frame_state_->AcquireFramerateLock(kFramerate, "animation");
  }
  animation->RegisterOnDispatch(animations_);
}

void AnimationController::Update() {
  QN_LOG(kLogCategoryAnimation, "updating animations (%lu targets)",
         static_cast<unsigned long>(animations_->ListenerCount()));
  const double time = frame_state_->GetFrameTime();
  animations_->Send(&Animation::Update, time);
  // Counted after the send, because animations that finish leave the dispatch during it.
  if (animations_->ListenerCount() == 0) framerate_lock_.reset();
}

ElementAnimationController::ElementAnimationController(
    std::shared_ptr<AnimationController> animations)
    : animations_(std::move(animations)) {
  queues_.max_load_factor(1.0f);
}

void ElementAnimationController::Enqueue(ElementId id, std::unique_ptr<Animation> animation) {
  std::unique_ptr<SequentialAnimation>& queue = queues_[id];
  if (queue == nullptr) queue = std::make_unique<SequentialAnimation>();
  // Has to be asked before Add. An empty queue is done and not running; once the child is in,
  // IsDone gives false and an idle queue would not be started.
  if (queue->IsDone()) animations_->AddAnimation(queue.get());
  queue->Add(std::move(animation));
}

}  // namespace quillora
