/*
 * Builds the areas that candidates are drawn from. DeviceRect turns the request's position into a
 * rectangle, and CandidateAreas takes it with the camera, asking AreaRestriction for the documents
 * of each rectangle. AreaRestriction covers a rectangle with cells and joins the index lists of
 * their terms. AreaQuotas finally lends the result out as plain pointers, so the areas must
 * outlive the quotas.
 */
#include "offline/search/service/candidate_areas.h"

#include <utility>

#include "base/logging.h"
#include "offline/search/query/query_tokenizer.h"
#include "offline/search/request/position_range.h"
#include "shared/viewport/camera_generator_impl.h"

namespace carmo_vzd_offline {
namespace search {

using common::Status;
using common::StatusOr;

namespace {

Status Failure() { return Status(common::kUnknown, 0); }

// Moves the iterators of `matches` to `out`; any of another section fails.
Status TakeCellIterators(std::vector<InvertedIndex::Match>* matches,
                         std::vector<std::unique_ptr<DocIterator>>* out) {
  for (InvertedIndex::Match& m : *matches) {
    if (m.section != kCellSection) return Failure();
    out->push_back(std::move(m.iterator));
  }
  // The entries are moved from by now; clearing lets the caller reuse the vector for its next
  // token.
  matches->clear();
  return Status();
}

int32_t Share(int32_t n, double fraction) { return static_cast<int32_t>(n * fraction); }

}  // namespace

StatusOr<SpherixLatLngRect> DeviceRect(const common::RequestContext& context) {
  // A missing position is not an error: the empty rectangle later makes CandidateAreas leave the
  // device area out.
  if (!context.has_location() || !context.location().has_lat_lng()) return SpherixLatLngRect::Empty();
  const location::unified::LatLng& position = context.location().lat_lng();
  const double latitude = position.latitude_e7() / 1e7, longitude = position.longitude_e7() / 1e7;
  // 32-bit units of 1e-7 degree reach 214 degrees either way.
  if (!IsValidPosition(latitude, longitude)) {
    LOG(WARNING) << "search: request refused for its device at latitude " << latitude << ", longitude "
                 << longitude;
    return Failure();
  }
  return SpherixLatLngRect::FromPoint(SpherixLatLng::FromDegrees(latitude, longitude))
      .ExpandedByDistance(SpherixAngle::Radians(kDeviceAreaRadians));
}

StatusOr<std::unique_ptr<DocIterator>> AreaRestriction(const InvertedIndex& index, const SpherixLatLngRect& rect) {
  const ViewportTokenizer cells(rect);
  const std::vector<std::string> sections = {kCellSection};
  std::vector<std::unique_ptr<DocIterator>> iterators;
  std::vector<InvertedIndex::Match> terms;
  std::vector<InvertedIndex::Match> prefixes;
  for (const std::string& token : cells.CellTokens()) {
    // The token serves as both term and prefix, to find documents filed under the cell itself and
    // under longer terms that begin with it.
    if (!index.GetTermAndPrefixIterators(token, token, sections, &terms, &prefixes)) return Failure();
    VZD_RETURN_IF_ERROR(TakeCellIterators(&terms, &iterators));
    VZD_RETURN_IF_ERROR(TakeCellIterators(&prefixes, &iterators));
  }
  // Documents filed under a larger cell that contains the covering one are found only through
  // these exact terms.
  for (const std::string& token : cells.CellAndAncestorTokens()) {
    if (!index.GetTermIterators(token, sections, &terms)) return Failure();
    VZD_RETURN_IF_ERROR(TakeCellIterators(&terms, &iterators));
  }
  return MakeUnionDocIterator(std::move(iterators));
}

StatusOr<std::vector<CandidateArea>> CandidateAreas(const InvertedIndex& index,
                                                    const carmo_shared::geom::Camera* camera,
                                                    const SpherixLatLngRect& device, int32_t n) {
  std::vector<CandidateArea> areas;
  int32_t taken = 0;
  // The lookup comes first, so a failure adds no area and ends the whole call. `taken` sums the
  // truncated shares.
  auto add = [&](const SpherixLatLngRect& rect, int32_t count) -> Status {
    StatusOr<std::unique_ptr<DocIterator>> restriction = AreaRestriction(index, rect);
    if (!restriction.ok()) return std::move(restriction).status();
    CandidateArea area;
    area.restriction = std::move(restriction).value();
    area.count = count;
    area.rect = rect;
    areas.push_back(std::move(area));
    taken += count;
    return Status();
  };
  if (!device.IsEmpty()) VZD_RETURN_IF_ERROR(add(device, Share(n, 0.05)));
  if (camera != nullptr) {
    const SpherixLatLngRect view = carmo_shared::viewport::VisibleRect(*camera);
    VZD_RETURN_IF_ERROR(add(view, Share(n, 0.3)));
    VZD_RETURN_IF_ERROR(add(view.ExpandedByDistance(SpherixAngle::Radians(kViewportMarginRadians)), Share(n, 0.3)));
  }
  CandidateArea everywhere;
  // Takes up what truncation left: for n = 7 with device and camera the shares are 0, 2 and 2,
  // leaving 3.
  everywhere.count = n - taken;
  areas.push_back(std::move(everywhere));
  return areas;
}

std::vector<AreaQuota> AreaQuotas(const std::vector<CandidateArea>& areas) {
  std::vector<AreaQuota> quotas;
  for (const CandidateArea& a : areas) quotas.push_back({a.restriction.get(), a.count});
  return quotas;
}

}  // namespace search
}  // namespace carmo_vzd_offline
