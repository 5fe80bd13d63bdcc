/*
 * Cuts one leg out of a trip's decoded polyline and hands it back as points in radians. The trip
 * names its polyline by index, and the first steps of the leg and of the next leg name the two
 * ends of the cut. The output is touched only after every check has passed, so a failed call
 * leaves it as it was.
 */
#include "offline/routing/directions/leg_polyline.h"

#include <vector>

#include "base/logging.h"
#include "offline/routing/directions/waypoints.h"
#include "wireless/qestral/proto/compact_polyline.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// The first point index of the path's first step, or false without one.
bool FirstStepIndex(const carmo_tarvex::directions::Path& path, int64_t* index) {
  // Looks at the first group alone: a path whose first group is empty counts as having no step,
  // even if a later group holds some.
  if (path.step_groups_size() == 0 || path.step_groups(0).steps_size() == 0) return false;
  *index = path.step_groups(0).steps(0).polyline_point_index();
  return true;
}

}  // namespace

common::Status GetLegPolyline(const vzd::directions::TarvexDirectionsResponseProto& response,
                              int trip_index, int leg_index, SpherixPolyline* polyline) {
  const vzd::directions::DirectionsProto& directions = response.directions_response().directions();
  if (trip_index < 0 || trip_index >= directions.trips_size()) return common::Status(2, 0);
  const carmo_tarvex::directions::Trip& trip = directions.trips(trip_index);
  const int polyline_index = trip.compact_polyline_index();
  if (polyline_index < 0 || polyline_index >= directions.compact_polylines_size()) {
    return common::Status(2, 0);
  }
  std::vector<vzd::directions::PolylinePointE7> points;
  if (!vzd::directions::ReadWholeCompactPolyline(directions.compact_polylines(polyline_index),
                                                 &points)) {
    return common::Status(2, 0);
  }
  // Longitudes are wrapped as the points are read; latitudes are taken as given.
  for (const vzd::directions::PolylinePointE7& p : points) {
    if (!IsEarthPositionE7(p.lat_e7, p.lng_e7)) {
      LOG(WARNING) << "reroute: a previous route beyond latitude 90 refused";
      return common::Status(2, 0);
    }
  }
  if (leg_index < 0 || leg_index >= trip.paths_size()) return common::Status(2, 0);
  int64_t first = 0;
  if (!FirstStepIndex(trip.paths(leg_index), &first)) return common::Status(2, 0);
  const int64_t point_count = static_cast<int64_t>(points.size());
  // This end holds for the last leg. For an earlier one the next leg's first step replaces it, so
  // neighbouring legs share a vertex: with legs starting at points 0 and 4, leg 0 is points 0 to 4
  // and leg 1 starts at 4 again.
  int64_t last = point_count - 1;
  if (leg_index + 1 < trip.paths_size() && !FirstStepIndex(trip.paths(leg_index + 1), &last)) {
    return common::Status(2, 0);
  }
  // Equal ends pass and give a single vertex. The check also keeps the loop below inside `points`.
  if (first < 0 || first > last || last >= point_count) return common::Status(2, 0);
  std::vector<SpherixLatLng> vertices;
  vertices.reserve(static_cast<size_t>(last - first + 1));
  for (int64_t i = first; i <= last; ++i) {
    vertices.emplace_back(points[i].lat_e7 * 1e-7 * kRadiansPerDegree,
                          points[i].lng_e7 * 1e-7 * kRadiansPerDegree);
  }
  polyline->Init(vertices);
  return common::Status();
}

}  // namespace routing
}  // namespace carmo_vzd_offline
