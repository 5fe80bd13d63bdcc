// A value that animates itself: AnimateTo starts a new animation from
// wherever the value is at its first step, replacing (and so stopping) the
// one before. Users read the value directly.
#ifndef ENGINE_UTIL_ANIMATION_ANIMATED_VALUE_H_
#define ENGINE_UTIL_ANIMATION_ANIMATED_VALUE_H_

#include <functional>
#include <memory>
#include <utility>

#include "engine/util/animation/animation_controller.h"
#include "engine/util/animation/fixed_interp_animation.h"

namespace quillora {

template <typename T>
class AnimatedValue {
 public:
  AnimatedValue(T initial, std::shared_ptr<AnimationController> animations)
      : animations_(std::move(animations)),
        getter_([this] { return value_; }),
        setter_([this](T v) { value_ = std::move(v); }),
        value_(std::move(initial)) {}
  AnimatedValue(const AnimatedValue&) = delete;
  AnimatedValue& operator=(const AnimatedValue&) = delete;

  void AnimateTo(std::unique_ptr<AnimationCurve> curve,
                 std::unique_ptr<Interpolator<T>> interpolator, T target, double duration) {
    animation_ = std::make_unique<FixedInterpAnimation<T>>(
        duration, getter_, setter_, std::move(target), std::move(curve), std::move(interpolator));
    animations_->AddAnimation(animation_.get());
  }

  // Drops the running animation; the value stays where it is.
  void Stop() { animation_.reset(); }
  // Stops any animation and takes `v` at once.
  void Set(T v) {
    Stop();
    value_ = std::move(v);
  }

  const T& value() const { return value_; }
  bool IsAnimating() const { return animation_ != nullptr && !animation_->IsDone(); }

 private:
  std::shared_ptr<AnimationController> animations_;
  std::function<T()> getter_;
  std::function<void(T)> setter_;
  std::unique_ptr<FixedInterpAnimation<T>> animation_;
  T value_;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_ANIMATION_ANIMATED_VALUE_H_
