// Waypoint resolution: turns the waypoint queries of an offline directions
// request into positions, searching places by identifier or text where
// needed, with the chosen places' access points for the router.
#ifndef VZD_OFFLINE_SEARCH_QUERY_WAYPOINT_RESOLUTION_H_
#define VZD_OFFLINE_SEARCH_QUERY_WAYPOINT_RESOLUTION_H_

#include "offline/common/proto/offline_api_common_protos.sx.h"
#include "offline/common/status.h"
#include "offline/routing/proto/routing_protos.sx.h"
#include "offline/search/proto/search_api_protos.sx.h"
#include "serix/repeated_field.h"
#include "wireless/qestral/proto/directions_wrappers.sx.h"

namespace carmo_vzd_offline {
namespace search {

// The search handler's waypoint search.
class WaypointSearch {
 public:
  virtual ~WaypointSearch() = default;
  virtual common::Status SearchWaypoint(const common::RequestContext& context,
                                        const WaypointRequestProto& request,
                                        WaypointResponseProto* response) = 0;
};

// Appends one waypoint result to the response's directions and one element
// to internal per query, in order. A query kind other than 0, 2, 3 and 4,
// and a text search without text or camera, are code 2 and stop the walk;
// a failing search is passed on. Nothing found is status 3, not an error.
common::Status ResolveWaypoints(
    WaypointSearch* search, const common::RequestContext& context,
    const vzd::directions::TarvexDirectionsRequestProto& request,
    vzd::directions::TarvexDirectionsResponseProto* response,
    zentrik::serix::RepeatedPtrField<routing::InternalWaypointResultData>* internal);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_WAYPOINT_RESOLUTION_H_
