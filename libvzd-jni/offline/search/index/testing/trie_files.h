// Test-only: block tries built in memory and opened over their bytes.
#ifndef VZD_OFFLINE_SEARCH_INDEX_TESTING_TRIE_FILES_H_
#define VZD_OFFLINE_SEARCH_INDEX_TESTING_TRIE_FILES_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "offline/common/io/reader.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/index/block_trie.h"

namespace carmo_vzd_offline {
namespace search {

using TrieEntries = std::vector<std::pair<std::string, std::string>>;

// The file of the entries (in trie order) with the given block size; the
// entries must be accepted.
inline std::string BuildBlockTrieFile(const TrieEntries& entries, uint64_t block_size) {
  common::StringWriter out;
  WriteTracker tracker(&out);
  BlockTrieBuilder builder(&tracker, block_size);
  for (const auto& e : entries) {
    if (!builder.Add(e.first, e.second.data(), e.second.size()).ok()) return std::string();
  }
  if (!builder.Finish().ok()) return std::string();
  return out.TakeContents();
}

inline std::unique_ptr<common::Reader> MakeStringReader(std::string bytes) {
  return std::make_unique<common::StringReader>(std::make_unique<StringDataMemBlock>(std::move(bytes)));
}

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_TESTING_TRIE_FILES_H_
