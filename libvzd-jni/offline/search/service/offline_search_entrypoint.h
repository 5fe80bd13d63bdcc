// The offline search service's current index generation: requests are
// answered from it one at a time, and LoadIndex builds a new one beside it
// and swaps it in. Also the routing flows' waypoint resolver.
#ifndef VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_ENTRYPOINT_H_
#define VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_ENTRYPOINT_H_

#include <memory>

#include "base/port/mutex.h"
#include "offline/common/io/file_manager.h"
#include "offline/search/query/waypoint_resolution.h"
#include "offline/search/service/offline_search.h"
#include "offline/search/service/search_handler.h"

namespace carmo_vzd_offline {
namespace search {

class OfflineSearchEntrypoint : public OfflineSearch {
 public:
  // Makes the tokenizer, the camera generator and the built-in viewport boost
  // model that every generation from `factory` borrows.
  explicit OfflineSearchEntrypoint(SearchHandlerFactory factory);
  ~OfflineSearchEntrypoint() override;
  OfflineSearchEntrypoint(const OfflineSearchEntrypoint&) = delete;
  OfflineSearchEntrypoint& operator=(const OfflineSearchEntrypoint&) = delete;

  // Before the first LoadIndex every request is code 2. A request with an
  // event id in its context gets the response metadata after it succeeded.
  common::Status Suggest(const common::RequestContext& context, const vzd::TarvexSuggestRequestProto& request,
                         vzd::TarvexSuggestResponseProto* response, DebugDataProto* debug) override;
  common::Status Search(const common::RequestContext& context, const vzd::TarvexSearchRequestProto& request,
                        vzd::TarvexSearchResponseProto* response, DebugDataProto* debug) override;
  common::Status PlaceDetails(const common::RequestContext& context,
                              const vzd::TarvexPlaceDetailsRequestProto& request,
                              vzd::TarvexPlaceDetailsResponseProto* response) override;
  common::Status LocationDetails(const common::RequestContext& context,
                                 const vzd::TarvexLocationDetailsRequestProto& request,
                                 vzd::TarvexLocationDetailsResponseProto* response) override;
  common::Status ResolveWaypoints(const common::RequestContext& context,
                                  const vzd::directions::TarvexDirectionsRequestProto& request,
                                  vzd::directions::TarvexDirectionsResponseProto* response,
                                  routing::InternalDirectionsRequestData* internal) override;

  // Builds a generation from the descriptor without blocking requests and
  // swaps it in. On failure the error is returned and the current generation
  // stays; when there is none, the stand-by generation is served from then on.
  virtual common::Status LoadIndex(std::unique_ptr<common::FileManager> secure,
                                   std::unique_ptr<common::FileManager> bulk,
                                   const IndexDescriptorProto& descriptor);

 private:
  // Runs `request` on the current generation under the mutex.
  template <typename Request>
  common::Status OnCurrent(const Request& request);
  // Under the mutex: the generation and the waypoint search over it.
  void Install(std::unique_ptr<SearchHandler> handler);

  const SearchHandlerFactory factory_;
  // Borrowed by every generation, so they outlive it.
  const std::unique_ptr<Tokenizer> tokenizer_;
  const std::unique_ptr<carmo_shared::viewport::CameraGenerator> camera_generator_;
  const std::unique_ptr<const carmo::quality::scoring::viewport::CompactModel> viewport_model_;
  base::Mutex mutex_;
  std::unique_ptr<SearchHandler> handler_;
  std::unique_ptr<WaypointSearch> waypoint_search_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_OFFLINE_SEARCH_ENTRYPOINT_H_
