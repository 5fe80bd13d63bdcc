/*
 * Holds the geometry shared by the tip models, and the factory that makes them. OuterTangentPoints
 * turns two circles into the offset segments of both sides, and JoinSide links two successive
 * segments of one side. It prefers their crossing, then an arc from ArcPoints on the outside of a
 * turn, and otherwise emits the bare segment ends. Results go out through the callback in line
 * order.
 */
#include "engine/geometry/line/tip/tip_model.h"

#include <cmath>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/segment.hpp>

#include "engine/geometry/line/tip/chisel_tip_model.h"
#include "engine/geometry/line/tip/round_tip_model.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/funcs/geo_utils.h"
#include "engine/util/math/numerics.h"

namespace quillora {
namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<float>;
using BgSegment = bg::model::segment<BgPoint>;

BgSegment ToBg(const OffsetSegment& s) {
  return BgSegment(BgPoint(s.start.position.x, s.start.position.y),
                   BgPoint(s.end.position.x, s.end.position.y));
}

float PlusHalfPi(float a) { return static_cast<float>(static_cast<double>(a) + M_PI / 2); }
float MinusHalfPi(float a) { return static_cast<float>(static_cast<double>(a) - M_PI / 2); }

}  // namespace

bool FirstIntersection(const OffsetSegment& a, const OffsetSegment& b, glm::vec2* out) {
  std::vector<BgPoint> points;
  // Collinear segments that overlap can give two points; only the first is used. With none, *out
  // is left unchanged.
  bg::intersection(ToBg(a), ToBg(b), points);
  if (points.empty()) return false;
  *out = glm::vec2(points[0].x(), points[0].y());
  return true;
}

std::unique_ptr<TipModel> CreateTipModel(TipType type) {
  switch (type) {
    case TipType::Round:
      return std::make_unique<RoundTipModel>();
    case TipType::Square:
      return std::make_unique<SquareTipModel>();
    case TipType::Chisel: {
      auto model = std::make_unique<ChiselTipModel>();
      model->Reset();
      return model;
    }
  }
  // Reached only by a value cast from outside the enum, as each named type returns above.
  QN_EXPECT(false);
  return nullptr;
}

std::array<vertex, 4> OuterTangentPoints(glm::vec2 p0, glm::vec2 p1, float r0, float r1) {
  CircleTangents tangents;
  // Fails when the circles share a centre or one lies inside the other, for instance radii 5 and 1
  // with centres 1 apart. The fallback keeps the element order of the tangents.
  if (CommonTangents(vertex(p0), r0, vertex(p1), r1, &tangents, 1e-6f)) {
    return {tangents.lines[0].first, tangents.lines[0].second, tangents.lines[1].first,
            tangents.lines[1].second};
  }
  const float theta = WrapAngle(AngleOf(p0, p1));
  return {PointAtAngle(p0, PlusHalfPi(theta), r0), PointAtAngle(p1, PlusHalfPi(theta), r1),
          PointAtAngle(p0, MinusHalfPi(theta), r0), PointAtAngle(p1, MinusHalfPi(theta), r1)};
}

namespace {
// Bounds the memory of one arc and keeps the conversion to int in range.
constexpr int kMaxArcPoints = 65536;
}  // namespace

std::vector<vertex> ArcPoints(glm::vec2 centre, uint32_t n, float r, float start, float end) {
  // With n = 20 and a quarter turn, 20 * (pi/2) / 2pi = 5 points, spaced a quarter of the sweep
  // apart. A count of at least 2 also keeps the divisor of `step` from being zero.
  const float swept = static_cast<float>(n) * std::fabs(end - start);
  const double rounded = std::round(static_cast<double>(swept) / (2 * M_PI));
  // Non-finite angles (from non-finite input) get the two ends only.
  const int count = std::isfinite(rounded) && rounded > 2
                        ? static_cast<int>(std::min(rounded, static_cast<double>(kMaxArcPoints)))
                        : 2;
  // Signed: negative when `end` is below `start`, which gives a clockwise arc.
  const float step = (end - start) / static_cast<float>(count - 1);
  std::vector<vertex> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i) {
    points.push_back(PointAtAngle(centre, start + static_cast<float>(i) * step, r));
  }
  return points;
}

void JoinSide(glm::vec2 c, const OffsetSegment& a, const OffsetSegment& b, bool forward,
              uint32_t n, const SideCallback& callback, float r, float turn) {
  glm::vec2 meet;
  // Also covers a straight continuation with equal radii, where the segments touch end to start
  // and one vertex is enough.
  if (FirstIntersection(a, b, &meet)) {
    callback(vertex(meet));
    return;
  }
  float from = WrapAngle(AngleOf(c, a.end.position));
  float to = WrapAngle(AngleOf(c, b.start.position));
  // A right turn has a negative angle and opens a gap on the forward side, a left turn one on the
  // back side. Zero counts as outer for both.
  const bool outer = forward ? turn <= 0 : turn >= 0;
  if (!outer) {
    callback(a.end);
    callback(b.start);
    return;
  }
  NormalizeAngleRange(&from, &to, forward);
  // In a gentle turn the arc should be short, yet forcing the direction can send it almost all the
  // way round when the two angles are slightly out of order. A forward span of -6.18 becomes about
  // 0.10 after adding 2pi; the back side mirrors this.
  if (std::fabs(static_cast<double>(turn)) < M_PI / 2) {
    const double span = static_cast<double>(to) - from;
    if (forward && span < -M_PI) {
      to = static_cast<float>(static_cast<double>(to) + 2 * M_PI);
    } else if (!forward && span > M_PI) {
      to = static_cast<float>(static_cast<double>(to) - 2 * M_PI);
    }
  }
  for (const vertex& v : ArcPoints(c, n, r, from, to)) callback(v);
}

}  // namespace quillora
