/*
 * Turns the waypoints of a directions request, or a device position and the old route, into lists
 * of candidate positions, and such lists into search bounds and waypoint results. Each position
 * goes through PositionFromLatLng, which rounds it and finds its tile; bearing, access point and
 * polyline index are filled in afterwards. The list from BuildRerouteWaypoints has the shape that
 * FillRerouteWaypointResults demands: one origin, then the rejoin alternatives. Nothing is kept
 * between calls.
 */
#include "offline/routing/directions/waypoints.h"

#include <cmath>

#include "base/logging.h"
#include "offline/routing/directions/edge_bearings.h"
#include "util/geometry/spherix_edge.h"
#include "util/geometry/spherix_interval.h"
#include "util/geometry/spherix_latlngrect.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr int kTileZoom = 15;
// Near a vertex the edge on its other side counts for the bearing too.
constexpr double kVertexWindowMeters = 2.0;

double Frac(double v) { return v - std::floor(v); }

// std::remainder gives [-pi, pi]; moving -pi to pi leaves a single value for south. 270 degrees
// becomes -pi / 2.
double ReduceAngle(double radians) {
  double r = std::remainder(radians, 2 * kPi);
  return r <= -kPi ? kPi : r;
}

// False leaves *heading untouched. Presence is tested because a heading of 0 is north, not a
// missing one.
bool ContextHeading(const common::RequestContext& context, int32_t* heading) {
  if (!context.has_location() || !context.location().has_location_attributes()) return false;
  const auto& attributes = context.location().location_attributes();
  if (!attributes.has_heading()) return false;
  *heading = attributes.heading();
  return true;
}

}  // namespace

void SegmentTotals::Add(SegmentTotals* into, const SegmentTotals& from) {
  into->duration_seconds += from.duration_seconds;
  into->distance_meters += from.distance_meters;
  into->sum_3 += from.sum_3;
  into->sum_4 += from.sum_4;
  into->flags |= from.flags;
}

uint32_t MercatorColumn(double lng_degrees, int zoom) {
  const double n = std::ldexp(1.0, zoom);
  // Frac wraps, so 180 and -180 degrees both give column 0. At zoom 15, 10.5 degrees gives 32768 *
  // 0.52917 = 17339.7, column 17339.
  return static_cast<uint32_t>(std::trunc(n * Frac(lng_degrees / 360.0 + 0.5)));
}

// Rows grow southward and leave [0, n) beyond about 85.05 degrees either way, so callers must
// check or clamp them.
double MercatorRow(double lat_radians, int zoom) {
  const double n = std::ldexp(1.0, zoom);
  if (lat_radians >= kPi / 2) return -std::numeric_limits<double>::infinity();
  if (lat_radians <= -kPi / 2) return std::numeric_limits<double>::infinity();
  // tan(pi / 4) need not round to exactly 1, and the equator has to fall on the row boundary n /
  // 2.
  if (lat_radians == 0) return n * 0.5;
  return n * (0.5 - std::log(std::tan(lat_radians / 2 + kPi / 4)) / (2 * kPi));
}

bool IsEarthPosition(double lat_degrees, double lng_degrees) {
  // Asks for values inside the range because comparisons with NaN are false; asking for values
  // outside it would let NaN pass.
  return lat_degrees >= -90 && lat_degrees <= 90 && lng_degrees >= -180 && lng_degrees <= 180;
}

bool IsEarthPositionE7(int64_t lat_e7, int64_t lng_e7) {
  return lat_e7 >= -900000000 && lat_e7 <= 900000000 && lng_e7 >= -1800000000 &&
         lng_e7 <= 1800000000;
}

WaypointPosition PositionFromLatLng(double lat_degrees, double lng_degrees) {
  // On the earth the scaled values reach 1.8e9 at most, which fits a 32-bit long too.
  const long lat7 = std::lrint(lat_degrees * 1e7);
  const long lng7 = std::lrint(lng_degrees * 1e7);
  WaypointPosition position;
  position.latitude = lat7 * 1e-7 * kRadiansPerDegree;
  position.longitude = lng7 * 1e-7 * kRadiansPerDegree;
  const double x = MercatorColumn(lng7 / 1e7, kTileZoom);
  const double y = std::trunc(MercatorRow(position.latitude, kTileZoom));
  const double n = std::ldexp(1.0, kTileZoom);
  // Tested as doubles, since casting a negative or infinite row to unsigned is undefined. Either
  // both tile fields are set or neither is.
  if (y >= 0 && y < n && x >= 0 && x < n) {
    position.tile_x = static_cast<uint32_t>(x);
    position.tile_y = static_cast<uint32_t>(y);
  }
  return position;
}

WaypointPosition PositionFromRadians(double lat_radians, double lng_radians) {
  return PositionFromLatLng(lat_radians * 57.29577951308232, lng_radians * 57.29577951308232);
}

double BearingFromHeading(int32_t heading_degrees) {
  return ReduceAngle(heading_degrees * kRadiansPerDegree);
}

// An empty list means refusal, and one bad waypoint refuses the whole request. A request without
// queries gives an empty list as well.
WaypointList ExtractWaypoints(const common::RequestContext& context,
                              const vzd::directions::TarvexDirectionsRequestProto& request,
                              const vzd::directions::DirectionsProto& response,
                              const InternalDirectionsRequestData& internal) {
  const auto& queries = request.directions_request().waypoint_queries();
  const int n = queries.size();
  if (response.waypoint_results_size() != n || internal.waypoints_size() != n) return {};
  int32_t heading = 0;
  const bool has_heading = ContextHeading(context, &heading);
  WaypointList waypoints;
  for (int i = 0; i < n; ++i) {
    const auto& result = response.waypoint_results(i);
    const auto& entry = internal.waypoints(i);
    if (result.resolution_status() == 2 || result.resolution_status() == 3) return {};
    waypoints.emplace_back();
    if (entry.access_points_size() > 0) {
      for (const auto& access_point : entry.access_points()) {
        if (!access_point.has_location()) return {};
        WaypointPosition position = PositionFromLatLng(access_point.location().lat_degrees(),
                                                       access_point.location().lng_degrees());
        // Points into `internal`, which must outlive the returned list and keep its access points
        // in place.
        position.access_point = &access_point;
        waypoints.back().push_back(position);
      }
      continue;
    }
    const auto& query = result.waypoint_location().waypoint_query();
    if (!query.has_lat_lng()) return {};
    WaypointPosition position =
        PositionFromLatLng(query.lat_lng().lat_degrees(), query.lat_lng().lng_degrees());
    // The same kind that FillRerouteWaypointResults gives the device. Positions from access points
    // never get a bearing here.
    if (query.entity_kind() == 0 && has_heading) position.bearing = BearingFromHeading(heading);
    waypoints.back().push_back(position);
  }
  return waypoints;
}

WaypointList BuildRerouteWaypoints(const common::RequestContext& context,
                                   const vzd::OfflineReroutingParametersProto& parameters,
                                   const SpherixPolyline& polyline) {
  const int count = polyline.num_vertices();
  if (count == 0) return {};
  // Without a device position there is no origin to route from.
  if (!context.has_location() || !context.location().has_lat_lng()) return {};
  const auto& device = context.location().lat_lng();
  if (!IsEarthPositionE7(device.latitude_e7(), device.longitude_e7())) {
    LOG(WARNING) << "reroute: a device position off the earth refused";
    return {};
  }
  // The rounding in PositionFromLatLng undoes the error of going through radians, so the device's
  // E7 values survive exactly.
  WaypointPosition origin = PositionFromRadians(device.latitude_e7() * 1e-7 * kRadiansPerDegree,
                                                device.longitude_e7() * 1e-7 * kRadiansPerDegree);
  int32_t heading = 0;
  if (ContextHeading(context, &heading)) origin.bearing = BearingFromHeading(heading);

  const SpherixPoint origin_point = SpherixLatLng(origin.latitude, origin.longitude).ToPoint();
  // The walk starts at the projected point, on the rest of the edge that ends at vertex k. Its
  // distances are angles in radians.
  int k = 0;
  SpherixPoint current = polyline.Project(origin_point, &k);
  const double d = SpherixPoint::Angle(origin_point, current);
  const double f2 = static_cast<float>(parameters.min_lookahead_meters()) / kEarthRadiusMeters;
  const double f3 = static_cast<float>(parameters.max_lookahead_meters()) / kEarthRadiusMeters;
  // Three times the distance to the route, held between the limits: with 50 and 1000 m, a device
  // 100 m off looks 300 m ahead, one 500 m off 1000 m, one 5 m off 50 m. The minimum comes last
  // and wins over a smaller maximum.
  double ahead = std::max(std::min(3 * d, f3), f2);

  WaypointPosition rejoin;
  bool found = false;
  for (; k < count; ++k) {
    const SpherixPoint& next = polyline.vertex(k);
    const double step = SpherixPoint::Angle(current, next);
    // Strict, so a look-ahead ending on a vertex passes to the next edge with 0 left, and a
    // zero-length edge is stepped over, not interpolated.
    if (ahead < step) {
      const SpherixPoint r = SpherixEdge::InterpolateAtDistance(SpherixAngle(ahead), current, next);
      const SpherixLatLng r_ll(r);
      rejoin = PositionFromRadians(r_ll.lat(), r_ll.lng());
      // The vertex that ends the edge, set after the assignment above has replaced the whole
      // struct. With vertices every 700 m, 1300 m along gives 2.
      rejoin.polyline_index = k;
      if (k > 0) {
        rejoin.bearing =
            EdgeBearingsAt(polyline, k, r, kVertexWindowMeters / kEarthRadiusMeters).GetCenter();
      }
      found = true;
      break;
    }
    ahead -= step;
    current = next;
  }
  // The look-ahead reached the end of the route. Index `count`, one past the last vertex, marks
  // this, and the bearing stays infinite.
  if (!found) {
    const SpherixLatLng last(polyline.vertex(count - 1));
    rejoin = PositionFromRadians(last.lat(), last.lng());
    rejoin.polyline_index = count;
  }
  return {{origin}, {rejoin}};
}

// The high ends are exclusive. x_low may exceed x_high: longitudes from 179 to -179 degrees at
// zoom 15 give columns 32676 to 92.
TileBounds RerouteSearchBounds(int32_t margin_meters, const WaypointList& waypoints, int zoom) {
  SpherixLatLngRect rect = SpherixLatLngRect::Empty();
  for (const auto& entry : waypoints) {
    for (const auto& position : entry) {
      rect.AddPoint(SpherixLatLng(position.latitude, position.longitude));
    }
  }
  // Growing an empty rectangle would grow around its meaningless corners.
  if (rect.IsEmpty()) return TileBounds();
  rect = rect.ExpandedByDistance(
      SpherixAngle(static_cast<float>(margin_meters) / kEarthRadiusMeters));
  const double n = std::ldexp(1.0, zoom);
  TileBounds bounds;
  if (!rect.lng().IsEmpty()) {
    const double lo = rect.lng().lo() * 57.29577951308232;
    bounds.x_low = static_cast<int64_t>(std::floor(n * Frac(lo / 360.0 + 0.5)));
    // Frac takes 180 degrees to 0, which would end the range at column 0 instead of n.
    if (rect.lng().hi() == kPi) {
      bounds.x_high = static_cast<int64_t>(n);
    } else {
      const double hi = rect.lng().hi() * 57.29577951308232;
      bounds.x_high = static_cast<int64_t>(std::ceil(n * Frac(hi / 360.0 + 0.5)));
    }
  }
  if (!rect.lat().IsEmpty()) {
    // North has the smaller row, so the upper latitude gives y_low. Clamping before the cast turns
    // the infinite rows of the poles into 0 and n.
    bounds.y_low = static_cast<int64_t>(std::max(0.0, std::floor(MercatorRow(rect.lat().hi(), zoom))));
    bounds.y_high = static_cast<int64_t>(std::min(n, std::ceil(MercatorRow(rect.lat().lo(), zoom))));
  }
  if (bounds.y_low >= bounds.y_high || bounds.x_low == bounds.x_high) return TileBounds();
  return bounds;
}

Status FillRerouteWaypointResults(
    const WaypointList& waypoints, int rejoin_index,
    zentrik::serix::RepeatedPtrField<carmo_tarvex::directions::WaypointResult>* results) {
  // Cleared before the checks, so a refused call leaves no results of an earlier one.
  results->Clear();
  // A negative index must be caught before the cast to size_t makes it huge.
  if (waypoints.size() != 2 || waypoints[0].size() != 1 || rejoin_index < 0 ||
      static_cast<size_t>(rejoin_index) >= waypoints[1].size()) {
    return Status(2, 0);
  }
  const auto add = [results](const WaypointPosition& position, bool device) {
    auto* result = results->Add();
    auto* query = result->mutable_waypoint_location()->mutable_waypoint_query();
    query->set_resolution(static_cast<carmo_tarvex::directions::WaypointQuery::Resolution>(3));
    if (device) query->set_entity_kind(static_cast<carmo_tarvex::directions::EntityKind>(0));
    query->mutable_lat_lng()->set_lat_degrees(position.latitude * 57.29577951308232);
    query->mutable_lat_lng()->set_lng_degrees(position.longitude * 57.29577951308232);
    result->set_resolution_status(
        static_cast<carmo_tarvex::directions::WaypointResult::ResolutionStatus>(0));
  };
  add(waypoints[0][0], true);
  add(waypoints[1][rejoin_index], false);
  return Status();
}

const wendric::RoutileDatasetMetadata& GetDatasetMetadata(const GlobalRGraph& graph,
                                                          uint32_t level) {
  // Level 3, the one in kNoCellKey, and anything above never reach the graph; they get the same
  // default as an unregistered level.
  if (level < 3) {
    const DatasetEntry* entry = graph.Dataset(level);
    if (entry != nullptr) return entry->routile_metadata();
  }
  return DatasetEntry::default_instance().routile_metadata();
}

// The result may point into `metadata`, so it must not outlive the argument.
const wendric::RoutileCostModelMetadata& FirstCostModel(
    const wendric::RoutileDatasetMetadata& metadata) {
  return metadata.cost_model_metadata_size() > 0
             ? metadata.cost_model_metadata(0)
             : wendric::RoutileCostModelMetadata::default_instance();
}

}  // namespace routing
}  // namespace carmo_vzd_offline
