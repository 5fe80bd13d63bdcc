// Writes formatted results into the response messages: enforces the
// requested count and offset, gathers the debug records, tells whether more
// results exist and frames the returned places with a camera.
#ifndef VZD_OFFLINE_SEARCH_FORMAT_RESPONSE_BUILDER_H_
#define VZD_OFFLINE_SEARCH_FORMAT_RESPONSE_BUILDER_H_

#include <stdint.h>

#include <string>

#include "offline/common/statusor.h"
#include "offline/search/format/result_records.h"
#include "offline/search/index/posting_list_iterators.h"
#include "offline/search/proto/search_api_protos.sx.h"
#include "offline/search/proto/search_internal_protos.sx.h"
#include "shared/viewport/camera_generator.h"
#include "wireless/qestral/proto/place_details_response.sx.h"
#include "wireless/qestral/proto/search.sx.h"
#include "wireless/qestral/proto/suggest.sx.h"

namespace carmo_vzd_offline {
namespace search {

// Each operation returns OK when the sequence ends or the limit is reached,
// else the error of the first element holding one; what was written before
// stays in the response. A sequence that ends on damaged data is code 2.
// `debug_log` is null outside debug mode.
class ResponseBuilder {
 public:
  virtual ~ResponseBuilder() = default;
  virtual common::Status BuildSuggestResponse(const vzd::TarvexSuggestRequestProto& request, int32_t max_entries,
                                              SequenceIterator<common::StatusOr<SuggestResult>>* suggestions,
                                              vzd::TarvexSuggestResponseProto* response,
                                              DebugDataProto* debug_log) = 0;
  virtual common::Status BuildSearchResponse(const vzd::TarvexSearchRequestProto& request,
                                             SequenceIterator<common::StatusOr<SearchResult>>* results,
                                             vzd::TarvexSearchResponseProto* response,
                                             DebugDataProto* debug_log) = 0;
  // The first place whose id text is `place_id`; none leaves the response empty.
  virtual common::Status BuildPlaceDetailsResponse(SequenceIterator<common::StatusOr<SearchResult>>* results,
                                                   const std::string& place_id,
                                                   vzd::TarvexPlaceDetailsResponseProto* response) = 0;
  // Every place up to `max_places`, or only the first whose id text is a
  // non-empty `place_id`.
  virtual common::Status BuildWaypointResponse(
      int32_t max_places, SequenceIterator<common::StatusOr<WaypointResponseProto_Place>>* places,
      const std::string& place_id, WaypointResponseProto* response) = 0;
};

class ResponseBuilderImpl : public ResponseBuilder {
 public:
  // The generator outlives the builder.
  explicit ResponseBuilderImpl(carmo_shared::viewport::CameraGenerator* camera_generator)
      : camera_generator_(camera_generator) {}

  common::Status BuildSuggestResponse(const vzd::TarvexSuggestRequestProto& request, int32_t max_entries,
                                      SequenceIterator<common::StatusOr<SuggestResult>>* suggestions,
                                      vzd::TarvexSuggestResponseProto* response, DebugDataProto* debug_log) override;
  common::Status BuildSearchResponse(const vzd::TarvexSearchRequestProto& request,
                                     SequenceIterator<common::StatusOr<SearchResult>>* results,
                                     vzd::TarvexSearchResponseProto* response, DebugDataProto* debug_log) override;
  common::Status BuildPlaceDetailsResponse(SequenceIterator<common::StatusOr<SearchResult>>* results,
                                           const std::string& place_id,
                                           vzd::TarvexPlaceDetailsResponseProto* response) override;
  common::Status BuildWaypointResponse(int32_t max_places,
                                       SequenceIterator<common::StatusOr<WaypointResponseProto_Place>>* places,
                                       const std::string& place_id, WaypointResponseProto* response) override;

 private:
  carmo_shared::viewport::CameraGenerator* const camera_generator_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FORMAT_RESPONSE_BUILDER_H_
