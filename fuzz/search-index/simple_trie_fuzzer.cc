// Arbitrary bytes as a simple trie block: lookups and bounded iterations.
// Every key an iterator returns begins with its prefix.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "offline/search/index/simple_trie.h"
#include "trie_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto trie = carmo_vzd_offline::search::MakeSimpleTrie(std::make_unique<StringDataMemBlock>(
      std::string(reinterpret_cast<const char*>(data), size)));
  if (!trie.ok()) return 0;
  const std::string keys[] = {"", "a", "ab", "abc", "abd", "b", "k1"};
  for (const std::string& key : keys) {
    std::string completion;
    std::unique_ptr<MemBlock> value;
    (*trie)->FindPrefix(key, &completion, &value);
  }
  WalkTrie(**trie, "");
  WalkTrie(**trie, "a");
  WalkTrie(**trie, "ab");
  return 0;
}
