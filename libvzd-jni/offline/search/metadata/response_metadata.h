// Logging metadata of offline answers: the request's event id on the
// response and its results, and on each clickable element a click-tracking
// parameter with the event id, the element's position (from 1, in the order
// written) and the kind of element. Fields already present are kept, and
// their elements take no position.
#ifndef VZD_OFFLINE_SEARCH_METADATA_RESPONSE_METADATA_H_
#define VZD_OFFLINE_SEARCH_METADATA_RESPONSE_METADATA_H_

#include <stdint.h>

#include <string>

#include "wireless/qestral/proto/directions_wrappers.sx.h"
#include "wireless/qestral/proto/location_details.sx.h"
#include "wireless/qestral/proto/place_details_response.sx.h"
#include "wireless/qestral/proto/search.sx.h"
#include "wireless/qestral/proto/suggest.sx.h"

namespace carmo_vzd_offline {
namespace search {

// The element kinds of click-tracking parameters.
constexpr int32_t kPlaceElement = 16484;
constexpr int32_t kSuggestionElement = 0;
constexpr int32_t kTripElement = 16485;
constexpr int32_t kWaypointElement = 24189;
constexpr int32_t kStepGroupElement = 11244;
constexpr int32_t kStepElement = 4726;

void AttachSearchMetadata(const std::string& event_id, vzd::TarvexSearchResponseProto* response);
void AttachSuggestMetadata(const std::string& event_id, vzd::TarvexSuggestResponseProto* response);
void AttachPlaceDetailsMetadata(const std::string& event_id,
                                vzd::TarvexPlaceDetailsResponseProto* response);
void AttachLocationDetailsMetadata(const std::string& event_id,
                                   vzd::TarvexLocationDetailsResponseProto* response);
void AttachDirectionsMetadata(const std::string& event_id,
                              vzd::directions::TarvexDirectionsResponseProto* response);

// "0" and the web-safe Base64 text of a click-tracking record holding the
// parsed event id (empty when it does not parse), the kind and the index,
// serialized in that order.
std::string MakeClickTrackingParameter(const std::string& event_id, int32_t index,
                                       int32_t element);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_METADATA_RESPONSE_METADATA_H_
