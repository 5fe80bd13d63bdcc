/*
 * Builds the two sides of a flat-nib stroke from the two ends of the nib edge at each centre
 * point. Extend compares the line's turn with the edge's direction and sends the ends to different
 * sides or both to one. AddSidePoint then joins a new side point to the last two of its side and
 * shifts them along. A side that got neither end keeps the pair as pending, and its next point
 * tries to bridge the gap with a crossing. Points must therefore arrive in line order, with a
 * Reset between lines.
 */
#include "engine/geometry/line/tip/chisel_tip_model.h"

#include <cmath>

#include "engine/util/dbg/errors.h"
#include "engine/util/funcs/geo_utils.h"

namespace quillora {
namespace {

float DistanceSquared(glm::vec2 a, glm::vec2 b) {
  const glm::vec2 d = a - b;
  return d.x * d.x + d.y * d.y;
}

}  // namespace

// Needed because a default Side is a forward one; Reset is what marks back_ as the back side.
ChiselTipModel::ChiselTipModel() { Reset(); }

void ChiselTipModel::Reset() {
  forward_ = Side{};
  forward_.is_forward = true;
  back_ = Side{};
  back_.is_forward = false;
}

void ChiselTipModel::Extend(const FatLinePoint& p0, const FatLinePoint& p1, const FatLinePoint& p2,
                            uint32_t n, const SideCallback& forward, const SideCallback& back) {
  const double phi = p1.orientation;
  const glm::vec2 c = p1.v.position;
  const glm::vec2 edge_end =
      c + 2 * p1.radius * glm::vec2(static_cast<float>(std::cos(phi)), static_cast<float>(std::sin(phi)));
  const float s = p1.radius_y;
  const float d = TurnAngle(p0.v.position, c, p2.v.position);
  const float e = TurnAngle(p0.v.position, c, edge_end);
  // The direction opposite to the edge, brought back into the same range as d and e so that the
  // three can be compared.
  const float g = WrapAngle(static_cast<float>(static_cast<double>(e) + M_PI));
  const SidePoint centre{vertex(c), s};
  const SidePoint end{vertex(edge_end), s};
  // If d lies between e and g, the line leaves between the edge and its opposite direction, so the
  // edge crosses it. For a straight line with phi = pi/2, d = 0, e = pi/2 and g = -pi/2: f is
  // false but d < e holds, so the centre goes back and the edge end forward.
  const bool f = d < g;
  if (f != (d < e)) {
    // The edge crosses the line: its ends go to different sides.
    if (f) {
      AddSidePoint(&forward_, centre, n, forward);
      AddSidePoint(&back_, end, n, back);
    } else {
      AddSidePoint(&back_, centre, n, back);
      AddSidePoint(&forward_, end, n, forward);
    }
    return;
  }
  Side* side = f ? &forward_ : &back_;
  Side* other = f ? &back_ : &forward_;
  const auto order = AddBothEnds(side, centre, end, n, f ? forward : back);
  // Kept in the order in which the pair was added to the first side, since AddSidePoint uses the
  // first and the second differently. A newer pair replaces one still waiting.
  other->pending[0] = order.first;
  other->pending[1] = order.second;
}

std::pair<ChiselTipModel::SidePoint, ChiselTipModel::SidePoint> ChiselTipModel::AddBothEnds(
    Side* side, const SidePoint& centre, const SidePoint& edge_end, uint32_t n,
    const SideCallback& callback) {
  const glm::vec2 cur = side->cur.v.position;
  // With no current point (radius -1), or a crossing as the current point (radius 0), the centre
  // goes first. On equal distances the edge end does.
  const bool edge_first = side->cur.radius > 0 &&
                          DistanceSquared(cur, centre.v.position) >=
                              DistanceSquared(cur, edge_end.v.position);
  const SidePoint& first = edge_first ? edge_end : centre;
  const SidePoint& second = edge_first ? centre : edge_end;
  AddSidePoint(side, first, n, callback);
  AddSidePoint(side, second, n, callback);
  return {first, second};
}

void ChiselTipModel::AddSidePoint(Side* side, const SidePoint& p, uint32_t n,
                                  const SideCallback& callback) {
  // The first two points of a side only fill cur and prev; a join needs three, so the third is the
  // first to emit anything.
  if (side->prev.is_set()) {
    if (side->pending[0].is_set() && side->pending[1].is_set()) {
      const OffsetSegment l1 = TangentSegment(*side, side->cur, side->pending[1]);
      const OffsetSegment l2 = TangentSegment(*side, side->pending[0], p);
      // Cleared whether or not the segments meet, so a pair is tried once only.
      side->pending[0] = SidePoint{};
      side->pending[1] = SidePoint{};
      glm::vec2 meet;
      if (FirstIntersection(l1, l2, &meet)) {
        // The crossing becomes a side point of radius 0, a sharp corner. Pushing it makes it cur,
        // so the join at the old current point needs the saved copies, and the join after this
        // block is made at the crossing itself.
        const SidePoint crossing{vertex(meet), 0};
        const SidePoint old_prev = side->prev;
        const SidePoint old_cur = side->cur;
        Push(side, crossing);
        JoinSidePoints(*side, old_prev, old_cur, crossing, n, callback);
      }
    }
    JoinSidePoints(*side, side->prev, side->cur, p, n, callback);
  }
  Push(side, p);
}

void ChiselTipModel::Push(Side* side, const SidePoint& p) {
  // A negative radius means unset, so a pushed point must not have one.
  QN_EXPECT(p.radius >= 0);
  side->prev = side->cur;
  side->cur = p;
}

OffsetSegment ChiselTipModel::TangentSegment(const Side& side, const SidePoint& from,
                                             const SidePoint& to) {
  const std::array<vertex, 4> t =
      OuterTangentPoints(from.v.position, to.v.position, from.radius, to.radius);
  return side.is_forward ? OffsetSegment{t[0], t[1]} : OffsetSegment{t[2], t[3]};
}

void ChiselTipModel::JoinSidePoints(const Side& side, const SidePoint& q0, const SidePoint& q1,
                                    const SidePoint& q2, uint32_t n, const SideCallback& callback) {
  const OffsetSegment a = TangentSegment(side, q0, q1);
  const OffsetSegment b = TangentSegment(side, q1, q2);
  const float turn = TurnAngle(q0.v.position, q1.v.position, q2.v.position);
  JoinSide(q1.v.position, a, b, side.is_forward, n, callback, q1.radius, turn);
}

}  // namespace quillora
