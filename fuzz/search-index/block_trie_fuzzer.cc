// Arbitrary bytes as a block trie file: lookups of keys taken from the input
// and bounded iterations. Every key an iterator returns begins with its
// prefix.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "offline/common/io/string_reader.h"
#include "offline/search/index/block_trie.h"
#include "trie_walk.h"

using carmo_vzd_offline::search::BlockTrie;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<BlockTrie> trie = BlockTrie::Create(std::make_unique<carmo_vzd_offline::common::StringReader>(
      std::make_unique<StringDataMemBlock>(bytes)));
  if (trie == nullptr) return 0;
  const std::string keys[] = {"", "a", "ab", "abc", "k1", "k10", "\xff", bytes.substr(0, 3)};
  for (const std::string& key : keys) {
    std::string completion;
    std::unique_ptr<MemBlock> value;
    trie->FindPrefix(key, &completion, &value);
    trie->FindPrefix(key, nullptr, nullptr);
  }
  WalkTrie(*trie, "");
  WalkTrie(*trie, "a");
  WalkTrie(*trie, "k1");
  return 0;
}
