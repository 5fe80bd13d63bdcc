// One generation of the offline search index, as the entrypoint serves and
// replaces it.
#ifndef VZD_OFFLINE_SEARCH_SERVICE_SEARCH_HANDLER_H_
#define VZD_OFFLINE_SEARCH_SERVICE_SEARCH_HANDLER_H_

#include <functional>
#include <memory>

#include "offline/common/io/file_manager.h"
#include "offline/common/proto/offline_api_common_protos.sx.h"
#include "offline/common/status.h"
#include "offline/search/feature/feature.h"
#include "offline/search/index/inverted_index.h"
#include "offline/search/proto/search_api_protos.sx.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "offline/search/query/query_tokenizer.h"
#include "quality/scoring/viewport/compact_model.h"
#include "shared/viewport/camera_generator.h"
#include "wireless/qestral/proto/location_details.sx.h"
#include "wireless/qestral/proto/place_details_request.sx.h"
#include "wireless/qestral/proto/place_details_response.sx.h"
#include "wireless/qestral/proto/search.sx.h"
#include "wireless/qestral/proto/suggest.sx.h"

namespace carmo_vzd_offline {
namespace search {

class SearchHandler {
 public:
  virtual ~SearchHandler() = default;
  virtual common::Status Suggest(const common::RequestContext& context, const vzd::TarvexSuggestRequestProto& request,
                                 vzd::TarvexSuggestResponseProto* response, DebugDataProto* debug) = 0;
  virtual common::Status Search(const common::RequestContext& context, const vzd::TarvexSearchRequestProto& request,
                                vzd::TarvexSearchResponseProto* response, DebugDataProto* debug) = 0;
  virtual common::Status PlaceDetails(const common::RequestContext& context,
                                      const vzd::TarvexPlaceDetailsRequestProto& request,
                                      vzd::TarvexPlaceDetailsResponseProto* response) = 0;
  // Reached without the request context.
  virtual common::Status LocationDetails(const vzd::TarvexLocationDetailsRequestProto& request,
                                         vzd::TarvexLocationDetailsResponseProto* response) = 0;
  // One waypoint of a directions request; `debug` may be null.
  virtual common::Status ResolveWaypoints(const common::RequestContext& context, const WaypointRequestProto& waypoint,
                                          WaypointResponseProto* response, DebugDataProto* debug) = 0;
  virtual const InvertedIndex& inverted_index() const = 0;
  virtual FeatureSource* feature_source() = 0;
};

// A generation still to be built from the stored index: `LoadShards` takes
// both file managers and reads the shards the descriptor names.
class LoadableSearchHandler : public SearchHandler {
 public:
  virtual common::Status LoadShards(std::unique_ptr<common::FileManager> secure,
                                    std::unique_ptr<common::FileManager> bulk,
                                    const IndexDescriptorProto& descriptor) = 0;
};

// Makes a new, empty generation over the entrypoint's long-lived objects,
// which it borrows.
using SearchHandlerFactory = std::function<std::unique_ptr<LoadableSearchHandler>(
    Tokenizer* tokenizer, carmo_shared::viewport::CameraGenerator* camera_generator,
    const carmo::quality::scoring::viewport::CompactModel* viewport_model)>;

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_SEARCH_HANDLER_H_
