// Assignment resolution: what one reading of a candidate document amounts
// to (a relative number, a place inside another, a house number on a
// street, a street by number pattern, or a plain match), and where a house
// number lies along its street.
#ifndef VZD_OFFLINE_SEARCH_QUERY_ASSIGNMENT_RESOLUTION_H_
#define VZD_OFFLINE_SEARCH_QUERY_ASSIGNMENT_RESOLUTION_H_

#include <stdint.h>

#include <map>
#include <optional>
#include <vector>

#include "offline/common/statusor.h"
#include "offline/search/feature/feature.h"
#include "offline/search/query/assignment.h"

namespace carmo_vzd_offline {
namespace search {

// A reading that does not resolve (a house-number term whose feature has no
// number ranges, a pattern number without a containing place) is no result,
// not an error: the other readings of the query still count. Feature source
// errors pass on.
common::StatusOr<std::optional<AssignmentResult>> ResolveAssignment(const std::vector<AssignmentTerm>& terms,
                                                     FeatureSource* features);

// Matches the number (or, with prefix, the house numbers it begins) against
// one number range of the feature. premises: known house numbers and their
// locations. anchor_place: 0 for none.
RangeMatch MatchNumberRange(const Feature& feature, const NumberRange& range,
                            const std::map<int32_t, SpherixLatLng>& premises, int32_t number, bool prefix,
                            DocId anchor_place, int32_t range_term, int32_t anchor_place_term);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_ASSIGNMENT_RESOLUTION_H_
