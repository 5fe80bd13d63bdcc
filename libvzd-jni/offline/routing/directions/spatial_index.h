// The spatial index of a cell's road segments: one block of a cell holds a
// binary tree of latitude-longitude rectangles whose leaves list segment
// indexes and references to index blocks of other cells.
//
// Block layout (integers are prefix varints):
//   node count; root rectangle as four little-endian doubles (latitude low,
//   latitude high, longitude low, longitude high, radians); the root node.
//   A node starts with a header h:
//   - h & 3 == 2: a leaf. h >> 2 bytes of segment deltas (first index v, each
//     next one previous + v + 1), then a length L and L bytes of external
//     references, each (zigzag dx, zigzag dy, block).
//   - otherwise an inner node, followed by its first child's subtree, then its
//     second's. It splits at an offset of k * 2^-20 radians from the centre,
//     k = h >> 3, complemented when bit 2 is set: h & 3 == 1 splits the
//     longitudes (west child first), anything else the latitudes (north first).
#ifndef OFFLINE_ROUTING_DIRECTIONS_SPATIAL_INDEX_H_
#define OFFLINE_ROUTING_DIRECTIONS_SPATIAL_INDEX_H_

#include <cstdint>
#include <vector>

#include "util/geometry/spherix_latlngrect.h"

namespace carmo_vzd_offline {
namespace routing {

struct SpatialIndexRef {
  int32_t dx = 0;
  int32_t dy = 0;
  uint32_t block = 0;
};

struct SpatialIndexNode {
  SpherixLatLngRect rect;
  // Both -1 for a leaf.
  int32_t children[2] = {-1, -1};
  std::vector<uint32_t> segments;
  std::vector<SpatialIndexRef> refs;
  bool is_leaf() const { return children[0] < 0; }
};

// The two halves of `parent` that an inner node with header `header` makes.
void SplitSpatialIndexRect(const SpherixLatLngRect& parent, uint32_t header,
                           SpherixLatLngRect* first, SpherixLatLngRect* second);

// Nodes in decoding order (the root first). False when a read would pass
// `end` or the tree does not fit the block; reads nothing outside it.
bool DecodeSpatialIndex(const uint8_t* begin, const uint8_t* end,
                        std::vector<SpatialIndexNode>* nodes);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // OFFLINE_ROUTING_DIRECTIONS_SPATIAL_INDEX_H_
