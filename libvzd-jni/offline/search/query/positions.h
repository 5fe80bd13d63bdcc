// Positions and feature ids: finding a document by its feature id through
// the "fprint" terms, and reading a query text as a latitude/longitude pair
// that becomes a single position result.
#ifndef VZD_OFFLINE_SEARCH_QUERY_POSITIONS_H_
#define VZD_OFFLINE_SEARCH_QUERY_POSITIONS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "offline/common/status.h"
#include "offline/search/feature/feature.h"
#include "offline/search/index/index_ids.h"
#include "offline/search/index/inverted_index.h"
#include "offline/search/request/position_range.h"
#include "ovra/strings/stringpiece.h"
#include "shared/common/geom/camera.sx.h"
#include "shared/viewport/camera_generator.h"
#include "wireless/qestral/proto/place.sx.h"

namespace carmo_vzd_offline {
namespace search {

// The margin around a position result's point, 0.0075 degrees in radians.
constexpr double kPositionMarginRadians = 0.0001308996938995747;

// The "%llx" term of an id; used for ids above 2250.
std::string HexFprintTerm(uint64_t id);
// The hashed "fprint" terms of any id: a pair of residues, or the id itself
// when no multiplier moves its residue.
std::vector<std::string> HashedFprintTerms(uint64_t id);

// out receives the feature's document, or 0 when the index has none.
common::Status FindFeatureById(const InvertedIndex& index, FeatureSource* features, uint64_t id,
                               DocId* out);

// Whether the whole text is a latitude/longitude pair; the angles in
// degrees. Plain numbers, fractions and number ranges are never positions.
bool ParseLatLng(StringPiece text, double* latitude, double* longitude);

// "48°51'29.6\"N 2°17'40.2\"E": degrees, minutes, seconds in tenths. The
// angles must pass IsValidPosition.
std::string FormatLatLngDms(double latitude, double longitude);

// Fills the place as the single result at the position (degrees, passing
// IsValidPosition), with a camera that frames it within the viewport (null:
// none).
void BuildPositionResult(carmo_shared::viewport::CameraGenerator* camera_generator,
                         const carmo_shared::geom::Camera* viewport, vzd::TarvexPlaceProto* place,
                         double latitude, double longitude);

// BuildPositionResult when ParseLatLng accepts the text; otherwise false and
// the place is untouched.
bool TryBuildPositionResult(StringPiece text, carmo_shared::viewport::CameraGenerator* camera_generator,
                            const carmo_shared::geom::Camera* viewport, vzd::TarvexPlaceProto* place);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_POSITIONS_H_
