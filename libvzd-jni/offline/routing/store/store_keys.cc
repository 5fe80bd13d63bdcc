/*
 * Converts cell keys between proto and struct form, checks grid coordinates, prints ids as text
 * and decodes a few header values. The functions keep no state and can be called in any order. The
 * text helpers build on each other: the stream operator prints what SegmentIdText returns, and
 * that starts with CellIdText.
 */
#include "offline/routing/store/store_keys.h"

#include <stdio.h>
#include <string.h>

namespace carmo_vzd_offline {
namespace routing {

RoutingDB::PrimaryKey PrimaryKeyFromProto(const RoutilePrimaryKeyProto& proto) {
  RoutingDB::PrimaryKey key;
  key.x = proto.cell_id().x();
  key.y = proto.cell_id().y();
  key.level = proto.int_2();
  key.version = proto.int_3();
  key.block_count = proto.int_4();
  return key;
}

void PrimaryKeyToProto(const RoutingDB::PrimaryKey& key, RoutilePrimaryKeyProto* proto) {
  proto->mutable_cell_id()->set_x(key.x);
  proto->mutable_cell_id()->set_y(key.y);
  proto->set_int_2(key.level);
  proto->set_int_3(key.version);
  proto->set_int_4(key.block_count);
}

Status CheckCellCoords(int x, int y, int level) {
  if (level < 0 || level > kFinestGridLevel) return Status(common::kUnknown, 2040);
  // The level check has to come first, since shifting by a negative count is undefined. Level 3
  // gives side 8, so x and y may be 0 to 7.
  const int64_t side = int64_t{1} << level;
  if (x < 0 || y < 0 || x >= side || y >= side) return Status(common::kUnknown, 2040);
  return Status();
}

// The number after "l" is block_count: x 3, y 5, version 7, block_count 2 gives "3:5 v7 l2" at
// whatever level.
std::string PrimaryKeyText(const RoutingDB::PrimaryKey& key) {
  return std::to_string(key.x) + ":" + std::to_string(key.y) + " v" + std::to_string(key.version) +
         " l" + std::to_string(key.block_count);
}

std::string CellIdText(uint32_t id) {
  char text[48];
  // x sits in the low 15 bits, y in the next 15 and the slot in the top 2, so 1 << 30 | 3 << 15 |
  // 5 prints as "1-5:3".
  snprintf(text, sizeof(text), "%u-%u:%u", id >> 30, id & 0x7FFFu, (id >> 15) & 0x7FFFu);
  return text;
}

std::string SegmentIdText(const SegmentId& id) {
  char text[64];
  snprintf(text, sizeof(text), "%s,%u", CellIdText(id.cell_id).c_str(), id.index);
  return text;
}

std::ostream& operator<<(std::ostream& os, const SegmentId& id) { return os << SegmentIdText(id); }

int HeaderBlockCount(const RCellHeader& header) {
  return header.segment_table().block_start_size();
}
int HeaderTableBlockCount(const RCellHeader& header) {
  return header.region_3().block_start_size();
}

int RelatedSegmentKind(int note_type) { return note_type == 1 ? 0 : note_type == 22 ? 1 : 2; }

SpherixLatLngRect DecodeLatLngRect(const uint8_t bytes[32]) {
  double v[4];
  for (int i = 0; i < 4; ++i) {
    uint64_t bits = 0;
    // Going from the highest byte down makes the result independent of the host's byte order.
    for (int b = 7; b >= 0; --b) bits = bits << 8 | bytes[8 * i + b];
    memcpy(&v[i], &bits, sizeof(bits));
  }
  // The circle interval turns -pi into pi unless the other end is pi.
  return SpherixLatLngRect(SpherixLineInterval(v[0], v[1]), SpherixCircleInterval(v[2], v[3]));
}

}  // namespace routing
}  // namespace carmo_vzd_offline
