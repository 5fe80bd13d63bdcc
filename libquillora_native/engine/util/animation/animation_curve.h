// Easing curves: the fraction of an animation's change for the fraction of
// its time gone, both in [0, 1] at the ends.
#ifndef ENGINE_UTIL_ANIMATION_ANIMATION_CURVE_H_
#define ENGINE_UTIL_ANIMATION_ANIMATION_CURVE_H_

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "proto/animations.sx.h"

namespace quillora {

class AnimationCurve {
 public:
  virtual ~AnimationCurve() = default;
  virtual float Evaluate(float t) const = 0;
};

class LinearAnimationCurve : public AnimationCurve {
 public:
  float Evaluate(float t) const override { return t; }
};

// x * x * (3 - 2x) of t clamped to [0, 1]; NaN counts as 1.
class SmoothStepAnimationCurve : public AnimationCurve {
 public:
  float Evaluate(float t) const override;
};

// The cubic Bezier from (0, 0) over p1 and p2 to (1, 1), sampled at 21 evenly
// spaced curve parameters and read piecewise-linearly in x: never solved for
// the parameter.
class CubicBezierAnimationCurve : public AnimationCurve {
 public:
  static constexpr int kSegments = 20;

  CubicBezierAnimationCurve(glm::vec2 p1, glm::vec2 p2);
  float Evaluate(float t) const override;
  const std::vector<glm::vec2>& samples() const { return samples_; }

 private:
  std::vector<glm::vec2> samples_;
};

// The curve a message asks for. A custom cubic needs exactly four finite
// parameters; otherwise it is logged and the smooth step is used, as for
// the unknown types.
std::unique_ptr<AnimationCurve> CreateAnimationCurve(const proto::AnimationCurve& message);

}  // namespace quillora

#endif  // ENGINE_UTIL_ANIMATION_ANIMATION_CURVE_H_
