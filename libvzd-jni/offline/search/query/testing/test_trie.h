// Test-only: a block trie opened over entries given in any order.
#ifndef VZD_OFFLINE_SEARCH_QUERY_TESTING_TEST_TRIE_H_
#define VZD_OFFLINE_SEARCH_QUERY_TESTING_TEST_TRIE_H_

#include <algorithm>
#include <memory>

#include "offline/search/index/testing/trie_files.h"

namespace carmo_vzd_offline {
namespace search {

inline std::unique_ptr<Trie> MakeTestTrie(TrieEntries entries) {
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return TrieOrderLess(a.first, b.first);
  });
  return BlockTrie::Create(MakeStringReader(BuildBlockTrieFile(entries, 8192)));
}

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_QUERY_TESTING_TEST_TRIE_H_
