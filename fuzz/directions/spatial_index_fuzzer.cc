// The spatial-index block decoder over arbitrary bytes, and a walk over the
// tree it gives, as the endpoint finder walks it.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "offline/routing/directions/spatial_index.h"

using namespace carmo_vzd_offline::routing;  // NOLINT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<SpatialIndexNode> nodes;
  if (!DecodeSpatialIndex(data, data + size, &nodes)) return 0;
  // Every node took a byte of its own, and every inner node names two later nodes.
  if (nodes.empty() || nodes.size() > size) __builtin_trap();
  const SpherixLatLng p(0.1, 0.2);
  double sum = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const SpatialIndexNode& n = nodes[i];
    if (!n.is_leaf()) {
      for (int32_t c : n.children) {
        if (c <= static_cast<int32_t>(i) || static_cast<size_t>(c) >= nodes.size()) __builtin_trap();
      }
    }
    if (!n.rect.IsEmpty() && !n.rect.lng().IsEmpty()) sum += n.rect.GetDistance(p).radians();
    for (uint32_t s : n.segments) sum += s;
  }
  return sum < 0 ? 1 : 0;
}
