/*
 * Gives the answers of a handler that has no data. The feature lookups fail whatever id they are
 * given, while the five requests return a default Status, which counts as success. A caller
 * therefore can't tell from the status alone that nothing was searched and has to look at the
 * response.
 */
#include "offline/search/service/empty_search_handler.h"

namespace carmo_vzd_offline {
namespace search {

common::StatusOr<std::shared_ptr<const Feature>> EmptyFeatureSource::GetFeature(DocId) {
  return common::Status(common::kUnknown, 0);
}

common::StatusOr<SharedAddresses> EmptyFeatureSource::GetAddresses(DocId) {
  return common::Status(common::kUnknown, 0);
}

common::StatusOr<SharedAddresses> EmptyFeatureSource::GetAlternativeAddresses(DocId) {
  return common::Status(common::kUnknown, 0);
}

common::StatusOr<DocId> EmptyFeatureSource::GetAddressParent(DocId) {
  return common::Status(common::kUnknown, 0);
}

// The parameters are unnamed because none is read: a null debug pointer does no harm, and whatever
// the caller had put in the response stays there.
common::Status EmptySearchHandler::Suggest(const common::RequestContext&, const vzd::TarvexSuggestRequestProto&,
                                           vzd::TarvexSuggestResponseProto*, DebugDataProto*) {
  return common::Status();
}

common::Status EmptySearchHandler::Search(const common::RequestContext&, const vzd::TarvexSearchRequestProto&,
                                          vzd::TarvexSearchResponseProto*, DebugDataProto*) {
  return common::Status();
}

common::Status EmptySearchHandler::PlaceDetails(const common::RequestContext&,
                                                const vzd::TarvexPlaceDetailsRequestProto&,
                                                vzd::TarvexPlaceDetailsResponseProto*) {
  return common::Status();
}

common::Status EmptySearchHandler::LocationDetails(const vzd::TarvexLocationDetailsRequestProto&,
                                                   vzd::TarvexLocationDetailsResponseProto*) {
  return common::Status();
}

// Returns no entry for the waypoint, so success here does not mean that a place was found.
common::Status EmptySearchHandler::ResolveWaypoints(const common::RequestContext&, const WaypointRequestProto&,
                                                    WaypointResponseProto*, DebugDataProto*) {
  return common::Status();
}

}  // namespace search
}  // namespace carmo_vzd_offline
