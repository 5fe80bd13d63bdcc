// An animation of one value from wherever it is at the first step to a fixed
// target over a fixed duration, shaped by a curve. The step that reaches the
// end applies curve(1) and finishes the animation, so it always ends with
// exactly one step at or past its end.
#ifndef ENGINE_UTIL_ANIMATION_FIXED_INTERP_ANIMATION_H_
#define ENGINE_UTIL_ANIMATION_FIXED_INTERP_ANIMATION_H_

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "engine/util/animation/animation.h"
#include "engine/util/animation/animation_curve.h"
#include "engine/util/animation/interpolator.h"

namespace quillora {

template <typename T>
class FixedInterpAnimation : public Animation {
 public:
  FixedInterpAnimation(double duration, std::function<T()> getter, std::function<void(T)> setter,
                       T target, std::unique_ptr<AnimationCurve> curve,
                       std::unique_ptr<Interpolator<T>> interpolator)
      : duration_(duration),
        getter_(std::move(getter)),
        setter_(std::move(setter)),
        target_(std::move(target)),
        curve_(std::move(curve)),
        interpolator_(std::move(interpolator)) {}

  bool IsDone() const override { return started_ && last_update_time() >= start_time_ + duration_; }

  bool started() const { return started_; }
  double start_time() const { return start_time_; }
  const T& start_value() const { return start_value_; }
  const T& target() const { return target_; }

 protected:
  void UpdateImpl(double time) override {
    if (!started_) {
      start_time_ = time;
      start_value_ = getter_();
      started_ = true;
    }
    const double span = (start_time_ + duration_) - start_time_;
    // Clamped before the conversion to float, which a huge fraction would
    // overflow; the result is the same as clamping after it.
    double f = span == 0.0 ? 0.0 : (time - start_time_) / span;
    if (f >= 1.0 || std::isnan(f)) {
      f = 1.0;
    } else if (f < 0.0) {
      f = 0.0;
    }
    setter_(
        interpolator_->Interpolate(start_value_, target_, curve_->Evaluate(static_cast<float>(f))));
  }

 private:
  bool started_ = false;
  double start_time_ = 0.0;
  double duration_;
  std::function<T()> getter_;
  std::function<void(T)> setter_;
  T start_value_{};
  T target_;
  std::unique_ptr<AnimationCurve> curve_;
  std::unique_ptr<Interpolator<T>> interpolator_;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_ANIMATION_FIXED_INTERP_ANIMATION_H_
