// Where a request's candidates come from: nested areas around the device
// and the map view, each with its share of the candidate quota, and
// everywhere for the rest.
#ifndef VZD_OFFLINE_SEARCH_SERVICE_CANDIDATE_AREAS_H_
#define VZD_OFFLINE_SEARCH_SERVICE_CANDIDATE_AREAS_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "offline/common/proto/offline_api_common_protos.sx.h"
#include "offline/common/statusor.h"
#include "offline/search/index/inverted_index.h"
#include "offline/search/query/candidate_selection.h"
#include "offline/search/query/doc_iterator.h"
#include "shared/common/geom/camera.sx.h"
#include "util/geometry/spherix_latlngrect.h"

namespace carmo_vzd_offline {
namespace search {

// 1 km and 80 km on a sphere of radius 6371.01 km.
constexpr double kDeviceAreaRadians = 0.0001569609842081554;
constexpr double kViewportMarginRadians = 0.01255687873665243;
// Index candidates of every request.
constexpr int32_t kCandidateQuota = 100;

// The index section of the cell terms.
constexpr char kCellSection[] = "spherix";

struct CandidateArea {
  // Null is everywhere.
  std::unique_ptr<DocIterator> restriction;
  int32_t count = 0;
  // What the restriction covers; empty for everywhere.
  SpherixLatLngRect rect = SpherixLatLngRect::Empty();
};

// The device's position from the request context grown by 1 km; empty
// without one; (2, 0) for a position off the earth (IsValidPosition).
common::StatusOr<SpherixLatLngRect> DeviceRect(const common::RequestContext& context);

// The documents of the cells that cover `rect`: every covering cell's own
// and prefix terms, and every ancestor's term, all in kCellSection. A lookup
// that fails or answers for another section is (2, 0).
common::StatusOr<std::unique_ptr<DocIterator>> AreaRestriction(const InvertedIndex& index,
                                                               const SpherixLatLngRect& rect);

// In order: the device area (5% of n), when `device` is not empty; the
// camera's view and the view grown by 80 km (30% each), when a camera is
// given; everywhere with the rest. Shares are truncated toward zero, so the
// counts add up to n, the last area being everywhere.
common::StatusOr<std::vector<CandidateArea>> CandidateAreas(const InvertedIndex& index,
                                                            const carmo_shared::geom::Camera* camera,
                                                            const SpherixLatLngRect& device, int32_t n);

// The areas as the candidate selection takes them; borrowed from `areas`.
std::vector<AreaQuota> AreaQuotas(const std::vector<CandidateArea>& areas);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_SERVICE_CANDIDATE_AREAS_H_
