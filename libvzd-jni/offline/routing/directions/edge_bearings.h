// Compass bearings of a polyline where a point lies on it, shared by the
// endpoint finder's heading test and the reroute's rejoin bearing.
#ifndef OFFLINE_ROUTING_DIRECTIONS_EDGE_BEARINGS_H_
#define OFFLINE_ROUTING_DIRECTIONS_EDGE_BEARINGS_H_

#include "util/geometry/spherix_interval.h"
#include "util/geometry/spherix_polyline.h"

namespace carmo_vzd_offline {
namespace routing {

// Clockwise from north: the negated turn from the direction away from the
// south pole.
double EdgeBearing(const SpherixPoint& a, const SpherixPoint& b);

// The bearings of the edge that ends at vertex `next` (as Project gives it)
// and holds `at`, and of the neighbouring edge on either side when `at` lies
// within `window` of the shared vertex. The polyline has 2 or more vertices.
SpherixCircleInterval EdgeBearingsAt(const SpherixPolyline& line, int next, const SpherixPoint& at,
                                     double window);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // OFFLINE_ROUTING_DIRECTIONS_EDGE_BEARINGS_H_
