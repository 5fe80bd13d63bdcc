// Pieces of a result's fields shared by the result formatters: the point a
// result stands at, whether a match deserves a place card, and a display
// line written as text with its highlight terms.
#ifndef VZD_OFFLINE_SEARCH_FORMAT_RESULT_FIELDS_H_
#define VZD_OFFLINE_SEARCH_FORMAT_RESULT_FIELDS_H_

#include <stdint.h>

#include <string>

#include "offline/common/statusor.h"
#include "offline/search/feature/feature.h"
#include "offline/search/format/address_utils.h"
#include "offline/search/query/assignment.h"
#include "offline/search/proto/search_api_protos.sx.h"
#include "wireless/qestral/proto/place.sx.h"
#include "wireless/qestral/proto/suggest.sx.h"
#include "wireless/qestral/proto/suggestion.sx.h"

namespace carmo_vzd_offline {
namespace search {

// The feature's point, or the point the match resolved to when its primary
// term is a house-number range; code 2 for primary terms without a location.
common::StatusOr<SpherixLatLng> ResultLocation(const Feature& feature, const Assignment* assignment);

// UTF-8 characters of `text` (highlight offsets count these); a stray byte
// counts as one.
int32_t CharacterCount(const std::string& text);

// False for street-number and house-number matches and for matches that
// lean on a number, pattern or stopword term.
bool ShouldAttachPlace(const Assignment& assignment);

// The id text and position of a place; its id text stays set when the
// position fails.
common::Status FillPlaceIdentity(const Feature& feature, const Assignment* assignment, vzd::TarvexPlaceProto* place);

// Rating, opening hours, summary and categories of an establishment; code 2
// for unreadable opening hours (the fields before them stay set).
common::Status FillEstablishmentInfo(const PlacesheetDetails& data, vzd::TarvexPlaceProto* place);

// The id text and position of a waypoint, as for a place.
common::Status FillWaypointIdentity(const Feature& feature, const Assignment* assignment,
                                    WaypointResponseProto_Place* waypoint);

// One access point per entry, passing on only travel mode 1.
void FillAccessPoints(const std::vector<AccessPoint>& points, WaypointResponseProto_Place* waypoint);

// The kind fields of a feature's suggestion; towns (family 18) are reported
// as type 9.
void FillSuggestionKind(const Feature& feature, vzd::SuggestionProto* suggestion);

// The place-details and directions requests of a suggestion with a text.
void FillSuggestionActions(const Feature& feature, vzd::SuggestionEntryProto* entry);

// Marks an entry as an offline suggestion in the search-box statistics.
void FillSearchboxStats(vzd::SuggestionEntryProto* entry);

// Writes `line` into `text` and appends one term per literal, its range in
// characters of the text.
common::Status SetQueryAndTerms(const Assignment* assignment, const AddressLine& line, const Feature& feature,
                                std::string* text, ::zentrik::serix::RepeatedPtrField<vzd::Term>* terms);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_FORMAT_RESULT_FIELDS_H_
