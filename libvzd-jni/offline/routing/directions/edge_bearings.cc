/*
 * Gives the bearings a polyline has around a point projected onto it, as an interval that widens
 * when the point is near a vertex.
 */
#include "offline/routing/directions/edge_bearings.h"

#include <algorithm>

namespace carmo_vzd_offline {
namespace routing {

// Coming from the south pole means heading north at `a`, so the turn towards `b` measures the
// bearing.
double EdgeBearing(const SpherixPoint& a, const SpherixPoint& b) {
  static constexpr SpherixPoint kSouthPole(0, 0, -1);
  return -SpherixPolyline::TurnAngle(kSouthPole, a, b);
}

// `line` needs at least two vertices.
SpherixCircleInterval EdgeBearingsAt(const SpherixPolyline& line, int next, const SpherixPoint& at,
                                     double window) {
  const int n = line.num_vertices();
  // A projection onto the last vertex lies on the last edge.
  const int k = std::max(1, std::min(next, n - 1));
  SpherixCircleInterval bearings;
  bearings.AddPoint(EdgeBearing(line.vertex(k - 1), line.vertex(k)));
  // Near a vertex, the adjoining edge's bearing counts too.
  if (k + 1 < n && SpherixPoint::Angle(at, line.vertex(k)) <= window) {
    bearings.AddPoint(EdgeBearing(line.vertex(k), line.vertex(k + 1)));
  }
  if (k >= 2 && SpherixPoint::Angle(at, line.vertex(k - 1)) <= window) {
    bearings.AddPoint(EdgeBearing(line.vertex(k - 2), line.vertex(k - 1)));
  }
  return bearings;
}

}  // namespace routing
}  // namespace carmo_vzd_offline
