/*
 * Turns one pen attribute into a pair of tip radii, by blending between the ends of a size range
 * or by scaling its low end. The speed path feeds the exponential response into the smoothing step
 * as its target, so its caller must carry the previous size from call to call. Angle and direction
 * move only the first radius and hold the second at lo.
 */
#include "engine/brushes/tip_size.h"

#include <algorithm>
#include <cmath>

#include "engine/util/math/piecewise_linear_function.h"

namespace quillora {
namespace {

constexpr float kE = 2.7182817f;

float Clamp01(double t) { return static_cast<float>(std::clamp(t, 0.0, 1.0)); }

}  // namespace

float ExpResponse(SizeRange range, float scale, float offset, float value) {
  float d = value - offset;
  // Negated so that a NaN difference becomes 0 as well.
  if (!(d > 0)) d = 0;
  const float u = std::pow(kE, -4 * d / scale);
  // At d = scale, u = e^-4 = 0.0183 and g = e^-0.0733 = 0.929.
  const float g = std::pow(kE, -4 * u);
  return range.x + g * (range.y - range.x);
}

float SmoothSize(const Camera& camera, float target, float previous, float step) {
  if (step < 1) return previous;
  const float p = camera.ConvertDistance(previous, CoordType::WorldDistance, CoordType::ScreenDistance);
  const float t = camera.ConvertDistance(target, CoordType::WorldDistance, CoordType::ScreenDistance);
  const float diff = p - t;
  const float m = std::clamp(std::fabs(diff) / 30.0f, 0.0f, 1.0f);
  const float limit = 0.1f + 0.05f * std::clamp(1 - m, 0.0f, 1.0f);
  const float rate = diff / step;
  // From 10 towards 20 pixels in one step, the rate of -10 exceeds the limit of 0.1333, so the
  // target becomes 10.1333 and the result 10.0067.
  if (std::fabs(rate) > limit) {
    const float sign = rate <= 0 ? 1.0f : -1.0f;
    const float pulled = p + sign * limit * step;
    target = camera.ConvertDistance(pulled, CoordType::ScreenDistance, CoordType::WorldDistance);
  }
  const float k = target > previous ? 0.95f : 0.85f;
  return previous * k + target * (1 - k);
}

SizePair SpeedSize(SizeRange range, const Camera& camera, float previous, float scale,
                   float offset, float value, float step) {
  const float s = SmoothSize(camera, ExpResponse(range, scale, offset, value), previous, step);
  return {s, s};
}

SizePair ExpSize(SizeRange range, float scale, float offset, float value) {
  const float s = ExpResponse(range, scale, offset, value);
  return {s, s};
}

SizePair AngleSize(SizeRange range, float angle) {
  const float t = Clamp01(angle / (M_PI / 2));
  return {range.x + (range.y - range.x) * t, range.x};
}

SizePair DirectionSize(SizeRange range, float a, float b) {
  // The absolute sine makes opposite directions count as parallel, and the order of a and b does
  // not matter.
  const float t = Clamp01(std::fabs(std::sin(static_cast<double>(b - a))));
  return {range.x + (range.y - range.x) * t, range.x};
}

SizePair ConstantSize(float x) { return {x, x}; }

SizePair PressureSize(SizeRange range, float pressure) {
  // Built on the first call and kept for the life of the process, so no destructor runs at exit.
  static const PiecewiseLinearFunction* const kCurve =
      new PiecewiseLinearFunction({{0, 1}, {0.2f, 1.3f}, {0.8f, 1.3f}, {1, 3}});
  const float s = pressure < 0 ? range.x : range.x * kCurve->Evaluate(pressure);
  return {s, s};
}

}  // namespace quillora
