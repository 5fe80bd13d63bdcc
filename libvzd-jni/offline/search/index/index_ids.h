// Identifiers of the search index: a document of the multi-shard index is a
// DocId = shard (bits 48-63) | TileId (bits 32-47) | LocalDocId (bits 0-31);
// the upper 32 bits form its ShardTile. Ordering by DocId is ordering by
// shard, tile and local number.
#ifndef VZD_OFFLINE_SEARCH_INDEX_INDEX_IDS_H_
#define VZD_OFFLINE_SEARCH_INDEX_INDEX_IDS_H_

#include <stdint.h>

namespace carmo_vzd_offline {
namespace search {

using TileId = uint16_t;
// A section's position in the index descriptor.
using SectionId = int32_t;
// A document within its tile, from 1.
using LocalDocId = uint32_t;
using ShardTile = uint32_t;
using DocId = uint64_t;

constexpr ShardTile MakeShardTile(uint16_t shard, TileId tile) {
  return (static_cast<ShardTile>(shard) << 16) | tile;
}
constexpr DocId MakeDocId(ShardTile shard_tile, LocalDocId local) {
  return (static_cast<DocId>(shard_tile) << 32) | local;
}
constexpr ShardTile ShardTileOf(DocId doc) { return static_cast<ShardTile>(doc >> 32); }
constexpr LocalDocId LocalDocIdOf(DocId doc) { return static_cast<LocalDocId>(doc); }

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_INDEX_IDS_H_
