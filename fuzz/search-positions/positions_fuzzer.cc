// Arbitrary query text through the coordinate parser. An accepted pair lies
// within bounds, prints in its degree-minute-second form and reads back to
// within a twentieth of a second.
#include <stddef.h>
#include <stdint.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "offline/search/query/positions.h"

namespace {

class NullCameraGenerator : public carmo_shared::viewport::CameraGenerator {
 public:
  carmo_shared::geom::Camera GenerateCamera(const std::vector<SpherixLatLngRect>& viewports,
                                            const carmo_shared::geom::Camera*) override {
    if (viewports.size() != 1 || viewports[0].IsEmpty()) abort();
    return carmo_shared::geom::Camera();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace carmo_vzd_offline::search;
  const std::string text(reinterpret_cast<const char*>(data), size);
  double lat = 0, lng = 0;
  if (!ParseLatLng(text, &lat, &lng)) return 0;
  if (!(lat >= -90 && lat <= 90 && lng >= -180 && lng <= 180)) abort();
  double lat2 = 0, lng2 = 0;
  if (!ParseLatLng(FormatLatLngDms(lat, lng), &lat2, &lng2)) abort();
  if (std::fabs(lat2 - lat) > 1.0 / 72000 || std::fabs(lng2 - lng) > 1.0 / 72000) abort();
  NullCameraGenerator generator;
  vzd::TarvexPlaceProto place;
  if (!TryBuildPositionResult(text, &generator, nullptr, &place)) abort();
  return 0;
}
