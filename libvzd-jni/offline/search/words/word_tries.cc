#include "offline/search/words/word_tries.h"

#include <cstddef>
#include <memory>
#include <utility>

#include "offline/common/io/mem_blocks.h"
#include "offline/common/io/string_reader.h"
#include "offline/search/index/block_trie.h"

namespace carmo_vzd_offline {
namespace search {

// Generated at build time from the tables in tables/.
extern const char kVisibleTypeTrie[];
extern const size_t kVisibleTypeTrieSize;
extern const char kDirectionalTrie[];
extern const size_t kDirectionalTrieSize;
extern const char kPremiseTrie[];
extern const size_t kPremiseTrieSize;
extern const char kStreetNumIdTrie[];
extern const size_t kStreetNumIdTrieSize;
extern const char kNearMeTrie[];
extern const size_t kNearMeTrieSize;
extern const char kStopwordTrie[];
extern const size_t kStopwordTrieSize;

namespace {

// The bytes live for the whole process, so the block never frees them.
std::unique_ptr<Trie> OpenTable(const char* data, size_t size) {
  return BlockTrie::Create(
      std::make_unique<common::StringReader>(common::MakeNoCleanupMemBlock(data, size)));
}

}  // namespace

std::unique_ptr<Trie> MakeVisibleTypeTrie() { return OpenTable(kVisibleTypeTrie, kVisibleTypeTrieSize); }
std::unique_ptr<Trie> MakeDirectionalTrie() { return OpenTable(kDirectionalTrie, kDirectionalTrieSize); }
std::unique_ptr<Trie> MakePremiseTrie() { return OpenTable(kPremiseTrie, kPremiseTrieSize); }
std::unique_ptr<Trie> MakeStreetNumIdTrie() { return OpenTable(kStreetNumIdTrie, kStreetNumIdTrieSize); }
std::unique_ptr<Trie> MakeNearMeTrie() { return OpenTable(kNearMeTrie, kNearMeTrieSize); }
std::unique_ptr<Trie> MakeStopwordTrie() { return OpenTable(kStopwordTrie, kStopwordTrieSize); }

}  // namespace search
}  // namespace carmo_vzd_offline
