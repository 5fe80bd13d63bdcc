/*
 * Turns neighbouring polylines into headings and the angle between them, and tells how much of
 * each segment a path covers. For a turn, the incoming polyline is walked backwards from its end
 * and the outgoing one forwards from its start, each sampled pair of points becomes a bearing on
 * the sphere, and the bearings are subtracted. The work is done in radians, and only the turn
 * results are converted to degrees. No state is kept between calls.
 */
#include "offline/routing/describer/path_geometry.h"

#include <math.h>

#include "offline/routing/describer/describer_constants.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_polyline.h"

namespace wendric {
namespace {

constexpr double kEarthRadiusMeters = 6371010.0;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.141592653589793;
// Bearings are taken over this much of a polyline.
constexpr double kBearingMeters = 10.0;

// Into (-pi, pi].
double Normalize(double angle) {
  // The remainder lies in [-pi, pi], so -pi is the one value left to lift to pi.
  angle = remainder(angle, 2 * kPi);
  return angle <= -kPi ? angle + 2 * kPi : angle;
}

SpherixPoint ToPoint(const LatLngRadians& p) { return SpherixLatLng(p.first, p.second).ToPoint(); }

}  // namespace

double CoveredFraction(const AbstractPath& path, int i) {
  double f = 1.0;
  // On a path of one segment both tests hold: fractions 0.25 and 0.75 leave 1 - 0.25 - 0.25 = 0.5.
  if (i == 0) f -= path.start_fraction();
  if (i == path.num_segments() - 1) f -= 1.0 - path.end_fraction();
  return f;
}

LatLngRadians WalkAlongPolyline(const std::vector<LatLngRadians>& points, int direction,
                                double meters) {
  if (points.empty()) return {0, 0};
  const int n = static_cast<int>(points.size());
  const int step = direction < 0 ? -1 : 1;
  int i = step > 0 ? 0 : n - 1;
  const double scale = cos(points[i].first) * kEarthRadiusMeters;
  double walked = 0;
  for (; i + step >= 0 && i + step < n; i += step) {
    // Tested before the next leg is added, so a distance of 0 gives the starting point itself.
    if (walked >= meters) return points[i];
    const double dlng = (points[i + step].second - points[i].second) * scale;
    const double dlat = (points[i + step].first - points[i].first) * kEarthRadiusMeters;
    walked += sqrt(dlng * dlng + dlat * dlat);
  }
  return points[i];
}

double Bearing(const LatLngRadians& from, const LatLngRadians& to) {
  static constexpr SpherixPoint kSouthPole(0, 0, -1);
  // Coming from the south pole one arrives at `from` heading north, so the turn there towards `to`
  // is the bearing. The minus sign makes clockwise positive.
  return Normalize(-SpherixPolyline::TurnAngle(kSouthPole, ToPoint(from), ToPoint(to)));
}

double InitialBearing(const std::vector<LatLngRadians>& points) {
  if (points.empty()) return kNoBearing;
  return Bearing(points.front(), WalkAlongPolyline(points, 1, kBearingMeters));
}

double NoTurnAngleDegrees() { return kNoBearing * kDegreesPerRadian; }

double TurnAngleDegrees(const std::vector<LatLngRadians>& incoming,
                        const std::vector<LatLngRadians>& outgoing) {
  if (incoming.empty() || outgoing.empty()) return NoTurnAngleDegrees();
  const double out = InitialBearing(outgoing);
  const LatLngRadians& end = incoming.back();
  const double in = Bearing(WalkAlongPolyline(incoming, -1, kBearingMeters), end);
  const LatLngRadians& start = outgoing.front();
  if (fabs(end.first - start.first) <= 1e-15 && fabs(end.second - start.second) <= 1e-15) {
    // Bearings grow clockwise, so a left turn comes out positive: north (0) into west (-90) gives
    // 90.
    return Normalize(in - out) * kDegreesPerRadian;
  }
  const double c = Bearing(end, start);
  // Each half is normalized alone, so the sum can pass the range of one turn: north, a leg east,
  // then south gives -90 + -90 = -180.
  return (Normalize(in - c) + Normalize(c - out)) * kDegreesPerRadian;
}

double TurnAngleBetweenSegments(const AbstractSegment& a, const AbstractSegment& b) {
  std::vector<LatLngRadians> incoming;
  std::vector<LatLngRadians> outgoing;
  a.GetPolyline(&incoming);
  b.GetPolyline(&outgoing);
  return TurnAngleDegrees(incoming, outgoing);
}

}  // namespace wendric
