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
extern const unsigned char kVisibleTypeTrie[];
extern const size_t kVisibleTypeTrieSize;
extern const unsigned char kDirectionalTrie[];
extern const size_t kDirectionalTrieSize;
extern const unsigned char kPremiseTrie[];
extern const size_t kPremiseTrieSize;
extern const unsigned char kStreetNumIdTrie[];
extern const size_t kStreetNumIdTrieSize;
extern const unsigned char kNearMeTrie[];
extern const size_t kNearMeTrieSize;
extern const unsigned char kStopwordTrie[];
extern const size_t kStopwordTrieSize;

namespace {

// The bytes live for the whole process, so the block never frees them.
std::unique_ptr<Trie> OpenTable(const unsigned char* data, size_t size) {
  return BlockTrie::Create(std::make_unique<common::StringReader>(
      common::MakeNoCleanupMemBlock(reinterpret_cast<const char*>(data), size)));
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
