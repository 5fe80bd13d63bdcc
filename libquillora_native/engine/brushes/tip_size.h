// Size responses of the pen tip. Each takes a range (lo, hi) and returns a
// size pair (radius, radius_y).
#ifndef ENGINE_BRUSHES_TIP_SIZE_H_
#define ENGINE_BRUSHES_TIP_SIZE_H_

#include <glm/vec2.hpp>

#include "engine/camera/camera.h"

namespace quillora {

using SizeRange = glm::vec2;  // (lo, hi)
using SizePair = glm::vec2;   // (radius, radius_y)

// lo + e^(-4 e^(-4 d / scale)) (hi - lo) with d = max(value - offset, 0):
// 0.0183 of the way at d = 0, near hi a few scales on.
float ExpResponse(SizeRange range, float scale, float offset, float value);
// One smoothing step from `previous` towards `target` (world units): none
// for a step below 1; the target is held within 0.1 to 0.15 screen pixels per
// unit of step, then approached by 5 % when growing and 15 % when shrinking.
float SmoothSize(const Camera& camera, float target, float previous, float step);
SizePair SpeedSize(SizeRange range, const Camera& camera, float previous, float scale,
                   float offset, float value, float step);
SizePair ExpSize(SizeRange range, float scale, float offset, float value);
// lo to hi as the angle goes from 0 to pi/2.
SizePair AngleSize(SizeRange range, float angle);
// lo to hi as the directions a and b turn from parallel to perpendicular.
SizePair DirectionSize(SizeRange range, float a, float b);
SizePair ConstantSize(float x);
// lo without pressure (< 0), else lo times a curve from 1 at 0 through 1.3
// on [0.2, 0.8] to 3 at 1.
SizePair PressureSize(SizeRange range, float pressure);

}  // namespace quillora

#endif  // ENGINE_BRUSHES_TIP_SIZE_H_
