// Waypoint positions of a directions or reroute request, the reroute's search
// bounds and waypoint results, and the route totals record.
#ifndef OFFLINE_ROUTING_DIRECTIONS_WAYPOINTS_H_
#define OFFLINE_ROUTING_DIRECTIONS_WAYPOINTS_H_

#include <cstdint>
#include <limits>
#include <vector>

#include "offline/common/proto/offline_api_common_protos.sx.h"
#include "offline/common/status.h"
#include "offline/routing/proto/routing_protos.sx.h"
#include "offline/routing/store/rgraph.h"
#include "offline/routing/store/rgraph_segment.h"
#include "util/geometry/spherix_polyline.h"
#include "wireless/qestral/proto/directions_trip.sx.h"
#include "wireless/qestral/proto/directions_wrappers.sx.h"
#include "wireless/qestral/proto/offline_parameters.sx.h"

namespace carmo_vzd_offline {
namespace routing {

constexpr uint32_t kNoTile = 0xFFFFFFFFu;
// Level 3 in a cell key: the position has no cell yet.
constexpr uint32_t kNoCellKey = 3u << 30;

// One possible position of a waypoint.
struct WaypointPosition {
  double latitude = 0;   // radians, rounded to 1e-7 degree
  double longitude = 0;  // radians, rounded to 1e-7 degree
  uint32_t tile_x = kNoTile;
  uint32_t tile_y = kNoTile;
  uint32_t cell_key = kNoCellKey;
  const AccessPointInfo* access_point = nullptr;
  double bearing = std::numeric_limits<double>::infinity();  // radians clockwise from north
  int32_t polyline_index = -1;
};

// One entry per waypoint, each holding that waypoint's alternative positions.
using WaypointList = std::vector<std::vector<WaypointPosition>>;

struct SegmentTotals {
  double duration_seconds = 0;
  double distance_meters = 0;
  double sum_3 = 0;
  double sum_4 = 0;
  uint8_t flags = 0;
  static void Add(SegmentTotals* into, const SegmentTotals& from);
};

struct TileBounds {
  int64_t x_low = 0, y_low = 0, x_high = 0, y_high = 0;
};

// Web-Mercator column of a longitude in degrees at 2^zoom columns.
uint32_t MercatorColumn(double lng_degrees, int zoom);
// Web-Mercator row (fractional) of a latitude in radians; +-infinity at the poles.
double MercatorRow(double lat_radians, int zoom);

// Whether a position from the caller names a point of the earth: latitude
// within +-90 and longitude within +-180 degrees (NaN is neither). Requests
// with other positions are refused where they enter.
bool IsEarthPosition(double lat_degrees, double lng_degrees);
// The same for 1e-7 degree units: +-900000000 and +-1800000000.
bool IsEarthPositionE7(int64_t lat_e7, int64_t lng_e7);

WaypointPosition PositionFromLatLng(double lat_degrees, double lng_degrees);
WaypointPosition PositionFromRadians(double lat_radians, double lng_radians);
// A heading in whole degrees as a bearing in (-pi, pi].
double BearingFromHeading(int32_t heading_degrees);

WaypointList ExtractWaypoints(const common::RequestContext& context,
                              const vzd::directions::TarvexDirectionsRequestProto& request,
                              const vzd::directions::DirectionsProto& response,
                              const InternalDirectionsRequestData& internal);

// The origin (the device) and the rejoin position ahead on the old route; empty
// when the polyline has no vertex or the context has no device position, or
// one off the earth.
WaypointList BuildRerouteWaypoints(const common::RequestContext& context,
                                   const vzd::OfflineReroutingParametersProto& parameters,
                                   const SpherixPolyline& polyline);

TileBounds RerouteSearchBounds(int32_t margin_meters, const WaypointList& waypoints, int zoom);

Status FillRerouteWaypointResults(
    const WaypointList& waypoints, int rejoin_index,
    zentrik::serix::RepeatedPtrField<carmo_tarvex::directions::WaypointResult>* results);

const wendric::RoutileDatasetMetadata& GetDatasetMetadata(const GlobalRGraph& graph,
                                                          uint32_t level);
// The first cost-model entry of a data set; the entry's defaults when it has none.
const wendric::RoutileCostModelMetadata& FirstCostModel(
    const wendric::RoutileDatasetMetadata& metadata);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // OFFLINE_ROUTING_DIRECTIONS_WAYPOINTS_H_
