#include "engine/util/funcs/geo_utils.h"

#include <cmath>

#include "engine/util/dbg/errors.h"

namespace quillora {

namespace {

// Callers pass a direction or the difference of two, within a turn and a
// half. Stepping by whole turns takes one pass per turn, and never ends for
// an infinity or beyond 2^27, where a turn is lost in the float spacing; so
// anything past these many turns is reduced with fmodf first (an infinity
// becomes NaN).
constexpr float kStepwiseTurns = 8.0f;

}  // namespace

float WrapAngle(float a) {
  if (std::fabs(a) > kStepwiseTurns * kTwoPiF) a = std::fmod(a, kTwoPiF);
  while (a >= kTwoPiF) a -= kTwoPiF;
  while (a <= -kTwoPiF) a += kTwoPiF;
  if (a > kPiF) {
    a -= kTwoPiF;
  } else if (a < -kPiF) {
    a += kTwoPiF;
  }
  return a;
}

float AngleOf(glm::vec2 from, glm::vec2 to) { return std::atan2(to.y - from.y, to.x - from.x); }

float TurnAngle(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2) {
  return WrapAngle(AngleOf(p1, p2) - AngleOf(p0, p1));
}

vertex PointAtAngle(glm::vec2 centre, float a, float r) {
  return vertex(centre + r * glm::vec2(std::cos(a), std::sin(a)));
}

bool CommonTangents(const vertex& c0, float r0, const vertex& c1, float r1, CircleTangents* out,
                    float epsilon) {
  if (out == nullptr) {
    QN_EXPECT(out);
    return false;
  }
  const float theta = AngleOf(c0.position, c1.position);
  const double dx = static_cast<double>(c0.position.x) - c1.position.x;
  const double dy = static_cast<double>(c0.position.y) - c1.position.y;
  const float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  if (d == 0) return false;
  const float v = r1 - r0;
  if (d < std::fabs(v)) return false;
  const float t = static_cast<float>(static_cast<double>(std::asin(v / d)) + M_PI / 2);
  if (std::fabs(t) < epsilon) return false;
  if (std::fabs(static_cast<double>(std::fabs(t)) - M_PI) < epsilon) return false;
  out->lines[0] = {PointAtAngle(c0.position, theta + t, r0), PointAtAngle(c1.position, theta + t, r1)};
  out->lines[1] = {PointAtAngle(c0.position, theta - t, r0), PointAtAngle(c1.position, theta - t, r1)};
  return true;
}

}  // namespace quillora
