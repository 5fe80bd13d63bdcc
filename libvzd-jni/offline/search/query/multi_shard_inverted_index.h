// The shards of a search region behind one InvertedIndex: lookups ask every
// shard and join the answers per section name, shard 0 first, so that the
// DocIds of a section ascend. A shard's position is the shard number in
// bits 48-63 of its DocIds.
#ifndef VZD_OFFLINE_SEARCH_QUERY_MULTI_SHARD_INVERTED_INDEX_H_
#define VZD_OFFLINE_SEARCH_QUERY_MULTI_SHARD_INVERTED_INDEX_H_

#include <memory>
#include <vector>

#include "offline/search/index/inverted_index.h"

namespace carmo_vzd_offline {
namespace search {

// Matches come in ascending byte-wise order of section names; a shard that
// answers false makes the whole lookup false, with no output.
std::unique_ptr<InvertedIndex> MakeMultiShardInvertedIndex(
    std::vector<std::unique_ptr<InvertedIndex>> shards);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_MULTI_SHARD_INVERTED_INDEX_H_
