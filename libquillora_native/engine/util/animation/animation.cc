/*
 * Turns a frame time into one step of an animation. Update is the shared entry: it runs the
 * subclass's step, then checks for the end. Composites call Update on their children, so a child's
 * callback runs inside its parent's step.
 */
#include "engine/util/animation/animation.h"

#include <utility>

namespace quillora {

Animation::~Animation() = default;

void Animation::Update(double time) {
  UpdateImpl(time);
  last_update_time_ = time;
  if (!IsDone()) return;
  // The animation must outlive this callback, since UnregisterAll still runs on it.
  if (on_finished_) on_finished_();
  UnregisterAll();
}

void SequentialAnimation::Add(std::unique_ptr<Animation> animation) {
  children_.push_back(std::move(animation));
}

void SequentialAnimation::UpdateImpl(double time) {
  if (children_.empty()) return;
  if (!children_.front()->IsDone()) {
    children_.front()->Update(time);
  } else {
    children_.pop_front();
  }
}

void ParallelAnimation::Add(std::unique_ptr<Animation> animation) {
  children_.push_back(std::move(animation));
}

bool ParallelAnimation::IsDone() const {
  for (const auto& child : children_) {
    if (!child->IsDone()) return false;
  }
  return true;
}

void ParallelAnimation::UpdateImpl(double time) {
  for (const auto& child : children_) {
    if (!child->IsDone()) child->Update(time);
  }
}

}  // namespace quillora
