// Keys, key texts and the small decodings that the store, the road graph and
// the routing controller share.
#ifndef VZD_OFFLINE_ROUTING_STORE_STORE_KEYS_H_
#define VZD_OFFLINE_ROUTING_STORE_STORE_KEYS_H_

#include <stdint.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "offline/routing/proto/routing_protos.sx.h"
#include "offline/routing/store/routing_db.h"
#include "util/geometry/spherix_latlngrect.h"

namespace carmo_vzd_offline {
namespace routing {

// Absent fields read as 0.
RoutingDB::PrimaryKey PrimaryKeyFromProto(const RoutilePrimaryKeyProto& proto);
void PrimaryKeyToProto(const RoutingDB::PrimaryKey& key, RoutilePrimaryKeyProto* proto);

// OK when 0 <= x, y < 2^level; levels outside 0..15 and cells outside the
// grid give (2, 2040).
Status CheckCellCoords(int x, int y, int level);

// "x:y vV lB" (the level is not part of it).
std::string PrimaryKeyText(const RoutingDB::PrimaryKey& key);
// "%u-%u:%u" of (slot, x, y) of a packed road-graph cell id.
std::string CellIdText(uint32_t packed_cell_id);

struct SegmentId {
  uint32_t cell_id;
  uint32_t index;
};
// "%s,%u" of (CellIdText, index).
std::string SegmentIdText(const SegmentId& id);
std::ostream& operator<<(std::ostream& os, const SegmentId& id);

// The number of blocks of the cell's segment table (field 5), and of its
// arc table (field 3).
int HeaderBlockCount(const RCellHeader& header);
int HeaderTableBlockCount(const RCellHeader& header);

// Note type 1 -> 0, 22 -> 1, anything else -> 2.
int RelatedSegmentKind(int note_type);

// Four little-endian doubles: lat lo, lat hi, lng lo, lng hi (radians).
SpherixLatLngRect DecodeLatLngRect(const uint8_t bytes[32]);

}  // namespace routing
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_ROUTING_STORE_STORE_KEYS_H_
