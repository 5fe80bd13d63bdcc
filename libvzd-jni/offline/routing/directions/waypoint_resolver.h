// What a directions flow asks of offline search: the waypoint queries of a
// request resolved into places. The offline search service implements it.
#ifndef OFFLINE_ROUTING_DIRECTIONS_WAYPOINT_RESOLVER_H_
#define OFFLINE_ROUTING_DIRECTIONS_WAYPOINT_RESOLVER_H_

#include "offline/common/proto/offline_api_common_protos.sx.h"
#include "offline/common/status.h"
#include "offline/routing/proto/routing_protos.sx.h"
#include "wireless/qestral/proto/directions_wrappers.sx.h"

namespace carmo_vzd_offline {
namespace routing {

// Resolves the waypoint queries of a directions request: one waypoint result
// per query appended to the response, one internal entry per query.
class WaypointResolverInterface {
 public:
  virtual ~WaypointResolverInterface() = default;
  virtual common::Status ResolveWaypoints(
      const common::RequestContext& context,
      const vzd::directions::TarvexDirectionsRequestProto& request,
      vzd::directions::TarvexDirectionsResponseProto* response,
      InternalDirectionsRequestData* internal) = 0;
};

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // OFFLINE_ROUTING_DIRECTIONS_WAYPOINT_RESOLVER_H_
