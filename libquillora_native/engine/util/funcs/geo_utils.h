// Angles and circles for stroke outlines. Angles are radians, measured with
// atan2 in the usual mathematical sense of the coordinates given.
#ifndef ENGINE_UTIL_FUNCS_GEO_UTILS_H_
#define ENGINE_UTIL_FUNCS_GEO_UTILS_H_

#include <utility>

#include <glm/vec2.hpp>

#include "engine/geometry/mesh/vertex.h"

namespace quillora {

constexpr float kTwoPiF = 6.2831855f;
constexpr float kPiF = 3.1415927f;

// `a` brought into [-pi, pi], in float; NaN for a NaN or an infinity.
float WrapAngle(float a);

// Direction of `to` seen from `from`.
float AngleOf(glm::vec2 from, glm::vec2 to);

// How far the path p0 -> p1 -> p2 turns at p1, wrapped; positive towards
// increasing angle.
float TurnAngle(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2);

// A vertex at centre + r (cos a, sin a), every other field zero.
vertex PointAtAngle(glm::vec2 centre, float a, float r);

// The two outer common tangent lines of two circles, each as (touching point
// on the first circle, touching point on the second).
struct CircleTangents {
  std::pair<vertex, vertex> lines[2];
};

// False without `out` (a failed check), for coincident centres, when one
// circle holds the other, or when the tangent angle is within `epsilon` of 0
// or pi. The first line lies to the left of c0 -> c1.
bool CommonTangents(const vertex& c0, float r0, const vertex& c1, float r1, CircleTangents* out,
                    float epsilon);

}  // namespace quillora

#endif  // ENGINE_UTIL_FUNCS_GEO_UTILS_H_
