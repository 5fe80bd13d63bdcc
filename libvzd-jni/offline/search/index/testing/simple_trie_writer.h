// Test-only: writes a compressed simple trie (every node but the root that
// has no value has at least two children) from keys and values, since the
// system itself only reads that format.
#ifndef VZD_OFFLINE_SEARCH_INDEX_TESTING_SIMPLE_TRIE_WRITER_H_
#define VZD_OFFLINE_SEARCH_INDEX_TESTING_SIMPLE_TRIE_WRITER_H_

#include <map>
#include <string>

namespace carmo_vzd_offline {
namespace search {

// The block: header, values in pre-order, tree.
std::string WriteSimpleTrie(const std::map<std::string, std::string>& entries);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_TESTING_SIMPLE_TRIE_WRITER_H_
