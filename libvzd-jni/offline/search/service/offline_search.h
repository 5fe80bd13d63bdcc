// What the search controller and the routing flows ask of offline search:
// the five requests Java can make, answered from the current index.
#ifndef VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_H_
#define VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_H_

#include "offline/common/proto/offline_api_common_protos.sx.h"
#include "offline/common/status.h"
#include "offline/routing/directions/waypoint_resolver.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "wireless/qestral/proto/location_details.sx.h"
#include "wireless/qestral/proto/place_details_request.sx.h"
#include "wireless/qestral/proto/place_details_response.sx.h"
#include "wireless/qestral/proto/search.sx.h"
#include "wireless/qestral/proto/suggest.sx.h"

namespace carmo_vzd_offline {
namespace search {

// The routing controller is handed the search service as its waypoint
// resolver.
class OfflineSearch : public routing::WaypointResolverInterface {
 public:
  ~OfflineSearch() override = default;
  // `debug` may be null (the JNI layer passes none).
  virtual common::Status Suggest(const common::RequestContext& context, const vzd::TarvexSuggestRequestProto& request,
                                 vzd::TarvexSuggestResponseProto* response, DebugDataProto* debug) = 0;
  virtual common::Status Search(const common::RequestContext& context, const vzd::TarvexSearchRequestProto& request,
                                vzd::TarvexSearchResponseProto* response, DebugDataProto* debug) = 0;
  virtual common::Status PlaceDetails(const common::RequestContext& context,
                                      const vzd::TarvexPlaceDetailsRequestProto& request,
                                      vzd::TarvexPlaceDetailsResponseProto* response) = 0;
  virtual common::Status LocationDetails(const common::RequestContext& context,
                                         const vzd::TarvexLocationDetailsRequestProto& request,
                                         vzd::TarvexLocationDetailsResponseProto* response) = 0;
  // One waypoint result per query of the request, one internal entry each;
  // `internal` must be given.
  common::Status ResolveWaypoints(const common::RequestContext& context,
                                  const vzd::directions::TarvexDirectionsRequestProto& request,
                                  vzd::directions::TarvexDirectionsResponseProto* response,
                                  routing::InternalDirectionsRequestData* internal) override = 0;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_H_
