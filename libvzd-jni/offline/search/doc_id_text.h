// The text forms of a document id and of a shard tile, for debug output.
#ifndef VZD_OFFLINE_SEARCH_DOC_ID_TEXT_H_
#define VZD_OFFLINE_SEARCH_DOC_ID_TEXT_H_

#include <string>

#include "offline/search/index/index_ids.h"

namespace carmo_vzd_offline {
namespace search {

// Shard, tile and local document id in decimal, joined by ":" ("3:17:42").
std::string DocIdText(DocId doc);
// Shard and tile in decimal, joined by ":" ("3:17").
std::string ShardTileText(ShardTile shard_tile);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_DOC_ID_TEXT_H_
