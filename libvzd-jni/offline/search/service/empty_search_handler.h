// The stand-by generation, served when no index could ever be loaded: every
// request succeeds with the response untouched.
#ifndef VZD_OFFLINE_SEARCH_SERVICE_EMPTY_SEARCH_HANDLER_H_
#define VZD_OFFLINE_SEARCH_SERVICE_EMPTY_SEARCH_HANDLER_H_

#include "offline/search/index/inverted_index.h"
#include "offline/search/service/search_handler.h"

namespace carmo_vzd_offline {
namespace search {

// Has no features: every lookup is code 2.
class EmptyFeatureSource : public FeatureSource {
 public:
  common::StatusOr<std::shared_ptr<const Feature>> GetFeature(DocId doc_id) override;
  common::StatusOr<SharedAddresses> GetAddresses(DocId doc_id) override;
  common::StatusOr<SharedAddresses> GetAlternativeAddresses(DocId doc_id) override;
  common::StatusOr<DocId> GetAddressParent(DocId doc_id) override;
};

// Joins an index without content and a feature source that refuses lookups behind the usual
// handler interface, so code that holds a SearchHandler needs no special case for having no index.
// The requests use neither member; the two are there for callers that ask for them through the
// accessors.
class EmptySearchHandler : public SearchHandler {
 public:
  common::Status Suggest(const common::RequestContext& context, const vzd::TarvexSuggestRequestProto& request,
                         vzd::TarvexSuggestResponseProto* response, DebugDataProto* debug) override;
  common::Status Search(const common::RequestContext& context, const vzd::TarvexSearchRequestProto& request,
                        vzd::TarvexSearchResponseProto* response, DebugDataProto* debug) override;
  common::Status PlaceDetails(const common::RequestContext& context,
                              const vzd::TarvexPlaceDetailsRequestProto& request,
                              vzd::TarvexPlaceDetailsResponseProto* response) override;
  common::Status LocationDetails(const vzd::TarvexLocationDetailsRequestProto& request,
                                 vzd::TarvexLocationDetailsResponseProto* response) override;
  common::Status ResolveWaypoints(const common::RequestContext& context, const WaypointRequestProto& waypoint,
                                  WaypointResponseProto* response, DebugDataProto* debug) override;
  // The reference points into this handler, so it must not be used after the handler is gone.
  const InvertedIndex& inverted_index() const override { return inverted_index_; }
  // Lends a pointer that is not null and is the same on each call; the handler keeps ownership, so
  // the caller must not delete it.
  FeatureSource* feature_source() override { return &feature_source_; }

 private:
  // Both parts are held by value and built with the handler, so there is no loading step that
  // could fail.
  EmptyInvertedIndex inverted_index_;
  EmptyFeatureSource feature_source_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_EMPTY_SEARCH_HANDLER_H_
