// The delta polyline decoder over arbitrary bytes: it stays in its input
// and, when it accepts the input, every point lies in the longitude range.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "offline/routing/store/cell_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<carmo_vzd_offline::routing::LatLngE5> points;
  carmo_vzd_offline::routing::DecodeDeltaPolyline(data, data + size, &points);
  for (const auto& p : points) {
    if (p.second < -17999999 || p.second > 18000000) __builtin_trap();
  }
  return 0;
}
