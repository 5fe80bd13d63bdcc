// The request operations of one index generation.
#include "offline/search/service/search_handler_impl.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;

Status SearchHandlerImpl::Suggest(const common::RequestContext&, const vzd::TarvexSuggestRequestProto&,
                                  vzd::TarvexSuggestResponseProto*, DebugDataProto*) {
  return Status(common::kUnimplemented, 0);
}

Status SearchHandlerImpl::Search(const common::RequestContext&, const vzd::TarvexSearchRequestProto&,
                                 vzd::TarvexSearchResponseProto*, DebugDataProto*) {
  return Status(common::kUnimplemented, 0);
}

Status SearchHandlerImpl::PlaceDetails(const common::RequestContext&, const vzd::TarvexPlaceDetailsRequestProto&,
                                       vzd::TarvexPlaceDetailsResponseProto*) {
  return Status(common::kUnimplemented, 0);
}

Status SearchHandlerImpl::LocationDetails(const vzd::TarvexLocationDetailsRequestProto&,
                                          vzd::TarvexLocationDetailsResponseProto*) {
  return Status(common::kUnimplemented, 0);
}

Status SearchHandlerImpl::ResolveWaypoints(const common::RequestContext&, const WaypointRequestProto&,
                                           WaypointResponseProto*, DebugDataProto*) {
  return Status(common::kUnimplemented, 0);
}

}  // namespace search
}  // namespace carmo_vzd_offline
