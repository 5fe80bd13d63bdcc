/*
 * Computes easing fractions and picks the curve for a message. The Bezier constructor does the
 * curve arithmetic once and stores points, and Evaluate only searches and interpolates them.
 * CreateAnimationCurve returns a curve whatever the message holds.
 */
#include "engine/util/animation/animation_curve.h"

#include <cmath>

#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, float s) { return a * (1.0f - s) + b * s; }

glm::vec2 Quadratic(glm::vec2 a, glm::vec2 b, glm::vec2 c, float s) {
  return Lerp(Lerp(a, b, s), Lerp(b, c, s), s);
}

}  // namespace

float SmoothStepAnimationCurve::Evaluate(float t) const {
  double x = t;
  // Negated so that NaN, which fails the comparison, takes this branch too.
  if (!(x < 1.0)) {
    x = 1.0;
  } else if (x < 0.0) {
    x = 0.0;
  }
  return static_cast<float>(x * x * (3.0 - 2.0 * x));
}

CubicBezierAnimationCurve::CubicBezierAnimationCurve(glm::vec2 p1, glm::vec2 p2) {
  const glm::vec2 p0(0.0f), p3(1.0f);
  samples_.reserve(kSegments + 1);
  samples_.push_back(p0);
  for (int i = 1; i <= kSegments; ++i) {
    const float s = static_cast<float>(i) / kSegments;
    // Blends two quadratics over overlapping control points, which gives the cubic. At s = 1 each
    // blend is a * 0 + b, so the last sample is exactly (1, 1) for finite control points.
    samples_.push_back(Lerp(Quadratic(p0, p1, p2, s), Quadratic(p1, p2, p3, s), s));
  }
}

float CubicBezierAnimationCurve::Evaluate(float t) const {
  if (t <= 0.0f) return 0.0f;
  // NaN fails the test above and is caught here, giving 1.
  if (!(t < 1.0f)) return 1.0f;
  for (size_t k = 1; k < samples_.size(); ++k) {
    // Stops at the first sample whose x reaches t. Between (0.2, 0.1) and (0.3, 0.2), t = 0.25
    // gives u = 0.5 and the result 0.15.
    if (samples_[k].x < t) continue;
    const glm::vec2 a = samples_[k - 1], b = samples_[k];
    float u = b.x == a.x ? 0.0f : (t - a.x) / (b.x - a.x);
    if (u < 0.0f) u = 0.0f;
    if (u > 1.0f) u = 1.0f;
    return a.y + (b.y - a.y) * u;
  }
  // Not reached: the last sample is exactly (1, 1) and t < 1.
  return 1.0f;
}

std::unique_ptr<AnimationCurve> CreateAnimationCurve(const proto::AnimationCurve& message) {
  switch (message.type()) {
    case proto::EASE_IN:
      return std::make_unique<CubicBezierAnimationCurve>(glm::vec2(0.4f, 0.0f),
                                                         glm::vec2(1.0f, 1.0f));
    case proto::EASE_OUT:
      return std::make_unique<CubicBezierAnimationCurve>(glm::vec2(0.0f, 0.0f),
                                                         glm::vec2(0.2f, 1.0f));
    case proto::CUSTOM_CUBIC_BEZIER: {
      if (message.param_size() != 4) {
        QN_LOG(kLogCategoryError, "Invalid # of cubic params");
        break;
      }
      for (int i = 0; i < 4; ++i) {
        // A NaN or infinite control point would make every value it animates
        // NaN.
        if (!std::isfinite(message.param(i))) {
          QN_LOG(kLogCategoryError, "Non-finite cubic param %d", i);
          return std::make_unique<SmoothStepAnimationCurve>();
        }
      }
      return std::make_unique<CubicBezierAnimationCurve>(
          glm::vec2(message.param(0), message.param(1)),
          glm::vec2(message.param(2), message.param(3)));
    }
    default:
      // Shares the fallback below with a custom cubic that has the wrong number of parameters.
      break;
  }
  return std::make_unique<SmoothStepAnimationCurve>();
}

}  // namespace quillora
