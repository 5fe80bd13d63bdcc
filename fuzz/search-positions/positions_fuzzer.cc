// Arbitrary query text through the coordinate parser, and through the
// tokenizer and the query builder over the test region. An accepted pair
// lies within bounds, prints in its degree-minute-second form and reads back
// to within a twentieth of a second; a built query's candidates resolve.
#include <stddef.h>
#include <stdint.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/search/query/positions.h"
#include "offline/search/query/query_builder.h"
#include "offline/search/query/query_tokenizer.h"
#include "offline/search/query/testing/region_search.h"

namespace {

// Checks its input rather than computing a camera: the call must bring exactly one viewport, and
// not an empty one.
class NullCameraGenerator : public carmo_shared::viewport::CameraGenerator {
 public:
  carmo_shared::geom::Camera GenerateCamera(const std::vector<SpherixLatLngRect>& viewports,
                                            const carmo_shared::geom::Camera*) override {
    if (viewports.size() != 1 || viewports[0].IsEmpty()) abort();
    return carmo_shared::geom::Camera();
  }
};

struct Region {
  carmo_vzd_offline::search::RegionSearch search;
  std::unique_ptr<carmo_vzd_offline::search::QueryBuilder> builder;
  std::unique_ptr<carmo_vzd_offline::search::Tokenizer> tokenizer;
};

Region* OpenRegion() {
  using namespace carmo_vzd_offline::search;
  auto* r = new Region();
  auto search = RegionSearch::Open();
  if (!search.ok()) abort();
  // Moved into place before the builder is made, since the builder gets raw pointers taken from
  // r->search.
  r->search = std::move(*search);
  r->builder = MakeQueryBuilder(r->search.index.get(), r->search.features.get());
  r->tokenizer = MakeFliskTokenizer();
  return r;
}

void BuildQuery(const std::string& text) {
  using namespace carmo_vzd_offline::search;
  // Opened on the first call and kept for the whole process, so later inputs reuse the same index,
  // builder and tokenizer.
  static Region* region = OpenRegion();
  // The flag byte also stays in the text: "a" (0x61) turns categories on, "b" (0x62) off.
  const bool categories = !text.empty() && (text[0] & 1) != 0;
  const TokenizedQuery tokens = region->tokenizer->Tokenize(text, categories, static_cast<int32_t>(text.size()));
  auto query = region->builder->Build(tokens.tokens, "en", "US", categories);
  if (!query.ok()) return;
  int visited = 0;
  for (DocIterator* it = (*query)->GetDocIterator(); !it->done() && visited < 64; it->Next(), ++visited) {
    // An error status is accepted here; only a success that names another document aborts.
    auto assignments = (*query)->GetAssignments(it->doc_id());
    if (assignments.ok() && assignments->doc != it->doc_id()) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace carmo_vzd_offline::search;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The size limit covers query building only; longer texts still reach the coordinate parser.
  if (size <= 256) BuildQuery(text);
  double lat = 0, lng = 0;
  if (!ParseLatLng(text, &lat, &lng)) return 0;
  // Negating the whole range test also catches NaN, for which every comparison is false.
  if (!(lat >= -90 && lat <= 90 && lng >= -180 && lng <= 180)) abort();
  double lat2 = 0, lng2 = 0;
  if (!ParseLatLng(FormatLatLngDms(lat, lng), &lat2, &lng2)) abort();
  // In degrees: 1/72000 is 1/3600/20, or 0.05 seconds. Longitudes are compared without wrapping,
  // so 180 read back as -180 would abort.
  if (std::fabs(lat2 - lat) > 1.0 / 72000 || std::fabs(lng2 - lng) > 1.0 / 72000) abort();
  NullCameraGenerator generator;
  vzd::TarvexPlaceProto place;
  // Text that ParseLatLng accepted must also give a result here.
  if (!TryBuildPositionResult(text, &generator, nullptr, &place)) abort();
  return 0;
}
