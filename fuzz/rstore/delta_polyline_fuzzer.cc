// The delta polyline decoder over arbitrary bytes: it stays in its input,
// every pair it appends took at least two bytes, and points are appended
// only where the whole input decodes or up to the damage.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "offline/routing/store/cell_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<carmo_vzd_offline::routing::LatLngE5> points;
  const bool whole = carmo_vzd_offline::routing::DecodeDeltaPolyline(data, data + size, &points);
  if (points.size() > size / 2) __builtin_trap();
  if (whole && size > 0 && points.empty()) __builtin_trap();
  return 0;
}
