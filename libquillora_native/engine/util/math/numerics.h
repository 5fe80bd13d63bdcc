// Small numeric functions shared by the engine: clamping, the packed vertex
// words of the GL mesh formats, angle ranges of arc sweeps. Pure, no logging.
#ifndef ENGINE_UTIL_MATH_NUMERICS_H_
#define ENGINE_UTIL_MATH_NUMERICS_H_

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace quillora {

// v limited to at most max, then to at least 0; NaN gives max.
float ClampToRange(float max, float v);

// fmodf(v, 1).
float Fract(float v);

// Packed words hold integers as value * 2^-24 in one float, so all 24 bits
// survive. Coordinates are rounded to nearest, halves away from zero.

// x12y12: coordinates 0..4095 per axis, X << 12 | Y.
float PackPosition12(glm::vec2 p);
glm::vec2 UnpackPosition12(float f);

// x11a7r6y11g7b6: coordinates 0..2047, 6 bits of red and blue, 7 of green
// and alpha; X << 13 | A << 6 | R and Y << 13 | G << 6 | B.
glm::vec2 PackPositionColor(glm::vec4 color, glm::vec2 p);
struct PositionColor {
  glm::vec4 color;
  glm::vec2 position;
};
PositionColor UnpackPositionColor(glm::vec2 words);

// Wraps both angles (radians) into [0, 2pi), then with `decreasing` makes
// first >= second (a sweep from first down to second), else second >= first,
// by adding 2pi where needed.
void NormalizeAngleRange(float* first, float* second, bool decreasing);

}  // namespace quillora

#endif  // ENGINE_UTIL_MATH_NUMERICS_H_
