// Animations move a value over wall time, one step per frame: each step is
// told the frame time and sets the value for it. The animation controller
// steps every running animation once per frame; whoever made an animation
// owns it for as long as it may run, and destroying it stops it.
// Composites own their children: a sequential animation runs them one after
// another (the next starts on the frame after its predecessor was removed), a
// parallel one runs them together. GL thread only.
#ifndef ENGINE_UTIL_ANIMATION_ANIMATION_H_
#define ENGINE_UTIL_ANIMATION_ANIMATION_H_

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/types/event_dispatch.h"

namespace quillora {

class Animation : public EventListener<Animation> {
 public:
  ~Animation() override;

  // One step at `time` (seconds). When the animation is done afterwards, the
  // on-finished callback runs and the animation leaves the controller; it is
  // not destroyed.
  void Update(double time);
  virtual bool IsDone() const { return false; }
  void SetOnFinished(std::function<void()> on_finished) { on_finished_ = std::move(on_finished); }

  double last_update_time() const { return last_update_time_; }

 protected:
  Animation() = default;
  virtual void UpdateImpl(double time) = 0;

 private:
  double last_update_time_ = 0.0;
  std::function<void()> on_finished_;
};

class SequentialAnimation : public Animation {
 public:
  void Add(std::unique_ptr<Animation> animation);
  // Empty.
  bool IsDone() const override { return children_.empty(); }
  size_t size() const { return children_.size(); }

 protected:
  // Steps the front child, or removes it when it is done.
  void UpdateImpl(double time) override;

 private:
  std::deque<std::unique_ptr<Animation>> children_;
};

class ParallelAnimation : public Animation {
 public:
  void Add(std::unique_ptr<Animation> animation);
  // Every child is done; true without children.
  bool IsDone() const override;
  size_t size() const { return children_.size(); }

 protected:
  void UpdateImpl(double time) override;

 private:
  std::vector<std::unique_ptr<Animation>> children_;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_ANIMATION_ANIMATION_H_
