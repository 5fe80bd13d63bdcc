/*
 * Splits a shard tile into the bits above the low 16 and those 16: 0x30011 gives "3:17".
 */
#include "offline/search/doc_id_text.h"

namespace carmo_vzd_offline {
namespace search {

std::string ShardTileText(ShardTile shard_tile) {
  return std::to_string(shard_tile >> 16) + ":" + std::to_string(shard_tile & 0xFFFF);
}

std::string DocIdText(DocId doc) { return ShardTileText(ShardTileOf(doc)) + ":" + std::to_string(LocalDocIdOf(doc)); }

}  // namespace search
}  // namespace carmo_vzd_offline
