// The bounded iteration that the trie fuzzers run: every key an iterator
// returns must begin with its prefix.
#ifndef FUZZ_SEARCH_INDEX_TRIE_WALK_H_
#define FUZZ_SEARCH_INDEX_TRIE_WALK_H_

#include <memory>
#include <string>

#include "offline/search/index/trie.h"

// Bounds each walk: the trie may be large.
constexpr int kMaxTrieWalkSteps = 2048;

inline void WalkTrie(const carmo_vzd_offline::search::Trie& trie, const std::string& prefix) {
  auto it = trie.NewIterator(prefix);
  if (it == nullptr) return;
  for (int step = 0; step < kMaxTrieWalkSteps && !it->Done(); ++step, it->Next()) {
    if (it->key().compare(0, prefix.size(), prefix) != 0) __builtin_trap();
    volatile size_t length = it->value().size();
    (void)length;
  }
}

#endif  // FUZZ_SEARCH_INDEX_TRIE_WALK_H_
