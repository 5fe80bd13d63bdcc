// Arbitrary bytes as a block trie file: lookups of keys taken from the input
// and bounded iterations. Every key an iterator returns begins with its
// prefix.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "offline/common/io/string_reader.h"
#include "offline/search/index/block_trie.h"

namespace {

using carmo_vzd_offline::search::BlockTrie;
using carmo_vzd_offline::search::Trie;

// Bounds each walk: the trie may be large.
constexpr int kMaxSteps = 2048;

void Walk(const Trie& trie, const std::string& prefix) {
  std::unique_ptr<Trie::Iterator> it = trie.NewIterator(prefix);
  if (it == nullptr) return;
  for (int step = 0; step < kMaxSteps && !it->Done(); ++step, it->Next()) {
    if (it->key().compare(0, prefix.size(), prefix) != 0) __builtin_trap();
    volatile size_t length = it->value().size();
    (void)length;
  }
}

}  // namespace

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
  Walk(*trie, "");
  Walk(*trie, "a");
  Walk(*trie, "k1");
  return 0;
}
