// The geometry of one leg of a described trip, read back from the trip's
// compact polyline: from the first point of the leg's first step to the
// first point of the next leg (or the polyline's last point).
#ifndef OFFLINE_ROUTING_DIRECTIONS_LEG_POLYLINE_H_
#define OFFLINE_ROUTING_DIRECTIONS_LEG_POLYLINE_H_

#include "offline/common/status.h"
#include "util/geometry/spherix_polyline.h"
#include "wireless/qestral/proto/directions_wrappers.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// Code 2 for indexes out of range, a leg or next leg without a step, point
// indexes outside the polyline, lists of different lengths, and a trip
// polyline with a point beyond latitude +-90.
common::Status GetLegPolyline(const vzd::directions::TarvexDirectionsResponseProto& response,
                              int trip_index, int leg_index, SpherixPolyline* polyline);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // OFFLINE_ROUTING_DIRECTIONS_LEG_POLYLINE_H_
