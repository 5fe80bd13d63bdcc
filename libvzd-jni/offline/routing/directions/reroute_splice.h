// Splicing a reroute into the route being followed: the new route runs from
// the device to a rejoin point on the old route's first leg; the rest of that
// leg and every later leg of the old trip are appended to it, steps and
// geometry included, and the summaries are recomputed.
#ifndef OFFLINE_ROUTING_DIRECTIONS_REROUTE_SPLICE_H_
#define OFFLINE_ROUTING_DIRECTIONS_REROUTE_SPLICE_H_

#include "offline/common/status.h"
#include "util/geometry/spherix_polyline.h"
#include "wireless/qestral/proto/directions_wrappers.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// `old_leg` is the geometry of the old trip's first leg and `rejoin_index`
// the index of its first vertex after the rejoin point (its vertex count
// when the rejoin is its last vertex). Failures are code 2; `new_response`
// keeps what was appended before one.
common::Status SpliceReroute(const vzd::directions::TarvexDirectionsResponseProto& old_response,
                             int trip_index, const SpherixPolyline& old_leg, int rejoin_index,
                             vzd::directions::TarvexDirectionsResponseProto* new_response);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // OFFLINE_ROUTING_DIRECTIONS_REROUTE_SPLICE_H_
