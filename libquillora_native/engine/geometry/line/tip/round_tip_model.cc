/*
 * Computes joins and caps of round and square pens from the offset segments on both sides of each
 * line piece. Extend takes the segments arriving at and leaving the middle point and lets JoinSide
 * connect them, once per side. The caps run between the same touching points, as an arc for the
 * round pen and as a box for the square one. Nothing is kept between calls.
 */
#include "engine/geometry/line/tip/round_tip_model.h"

#include <cmath>

#include "engine/util/funcs/geo_utils.h"
#include "engine/util/math/numerics.h"

namespace quillora {

void RoundTipModel::Extend(const FatLinePoint& p0, const FatLinePoint& p1, const FatLinePoint& p2,
                           uint32_t n, const SideCallback& forward, const SideCallback& back) {
  const glm::vec2 a = p0.v.position, b = p1.v.position, c = p2.v.position;
  // Elements 0 and 1 are the forward segment, 2 and 3 the back one, in both arrays.
  const std::array<vertex, 4> t = OuterTangentPoints(a, b, p0.radius, p1.radius);
  const std::array<vertex, 4> u = OuterTangentPoints(b, c, p1.radius, p2.radius);
  const float turn = TurnAngle(a, b, c);
  JoinSide(b, {t[0], t[1]}, {u[0], u[1]}, true, n, forward, p1.radius, turn);
  JoinSide(b, {t[2], t[3]}, {u[2], u[3]}, false, n, back, p1.radius, turn);
}

std::vector<vertex> RoundTipModel::StartCap(const FatLinePoint& p0, const FatLinePoint& p1,
                                            uint32_t n) const {
  const glm::vec2 c = p0.v.position;
  const std::array<vertex, 4> t = OuterTangentPoints(c, p1.v.position, p0.radius, p1.radius);
  float forward = WrapAngle(AngleOf(c, t[0].position));
  float back = WrapAngle(AngleOf(c, t[2].position));
  // Orders the angles for a clockwise sweep, which leads from the back side round behind the
  // start. For a line going right with radius 2 from (0, 0), it runs from (0, -2) past (-2, 0) to
  // (0, 2).
  NormalizeAngleRange(&back, &forward, true);
  return ArcPoints(c, n, p0.radius, back, forward);
}

std::vector<vertex> RoundTipModel::EndCap(const FatLinePoint& p0, const FatLinePoint& p1,
                                          uint32_t n) const {
  const glm::vec2 c = p1.v.position;
  const std::array<vertex, 4> t = OuterTangentPoints(p0.v.position, c, p0.radius, p1.radius);
  float forward = WrapAngle(AngleOf(c, t[1].position));
  float back = WrapAngle(AngleOf(c, t[3].position));
  // Clockwise again, but starting on the forward side, so the arc passes ahead of the end point.
  NormalizeAngleRange(&forward, &back, true);
  return ArcPoints(c, n, p1.radius, forward, back);
}

std::vector<vertex> SquareTipModel::EndCap(const FatLinePoint& p0, const FatLinePoint& p1,
                                           uint32_t) const {
  const glm::vec2 c = p1.v.position;
  const float theta = AngleOf(p0.v.position, c);
  const float left = static_cast<float>(static_cast<double>(theta) + M_PI / 2);
  const float right = static_cast<float>(static_cast<double>(theta) - M_PI / 2);
  const float r = p1.radius;
  const glm::vec2 beyond = PointAtAngle(c, theta, r).position;
  // For a line from (0, 0) to (10, 0) with radius 2: (10, 2), (12, 2), (12, -2), (10, -2).
  return {PointAtAngle(c, left, r), PointAtAngle(beyond, left, r), PointAtAngle(beyond, right, r),
          PointAtAngle(c, right, r)};
}

std::vector<vertex> SquareTipModel::StartCap(const FatLinePoint& p0, const FatLinePoint& p1,
                                             uint32_t n) const {
  // Swapping the points turns the direction round, so left of the reversed line is the back side
  // and the corners come out in back-to-forward order. The radius used is then that of p0.
  return EndCap(p1, p0, n);
}

}  // namespace quillora
