// The simple trie: an edge-labelled tree coded in one bit stream and read in
// place from one memory block that holds the whole trie (small indexes).
//
// Block: a prefix varint (32-bit form) L; L bytes of values, those of all
// nodes in pre-order; then the root node's bit stream. Node: gamma of 1 (no
// value) or of the value's length + 2; gamma of the child count + 1; per
// child in order of its label's first byte: gamma of the label's length,
// its bytes, and for all but the last child the gamma of the child's subtree
// length in bits and of the total length of its subtree's values + 1; then
// the children's subtrees back to back.
#ifndef VZD_OFFLINE_SEARCH_INDEX_SIMPLE_TRIE_H_
#define VZD_OFFLINE_SEARCH_INDEX_SIMPLE_TRIE_H_

#include <memory>

#include "offline/common/statusor.h"
#include "offline/search/index/trie.h"

namespace carmo_vzd_offline {
namespace search {

// An empty block or values that do not fit in it is code 2. Values that
// lookups and iterators return view the block, valid while the trie lives.
common::StatusOr<std::unique_ptr<Trie>> MakeSimpleTrie(std::unique_ptr<MemBlock> block);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_SIMPLE_TRIE_H_
