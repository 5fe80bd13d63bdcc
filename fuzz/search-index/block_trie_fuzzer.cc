// Arbitrary bytes as a block trie file: lookups of keys taken from the input
// and bounded iterations. Every key an iterator returns begins with its
// prefix, lookups through decoded blocks answer as the stored blocks do, exact
// lookups as without held index blocks, and exact values lie inside the
// memory kept for them.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "offline/common/io/string_reader.h"
#include "offline/search/index/block_trie.h"
#include "trie_walk.h"

using carmo_vzd_offline::search::BlockTrie;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto open = [&bytes](size_t cache_blocks) {
    return BlockTrie::Create(
        std::make_unique<carmo_vzd_offline::common::StringReader>(std::make_unique<StringDataMemBlock>(bytes)),
        cache_blocks);
  };
  std::unique_ptr<BlockTrie> trie = open(carmo_vzd_offline::search::kBlockTrieDecodedBlocks);
  std::unique_ptr<BlockTrie> stored = open(0);
  std::unique_ptr<BlockTrie> unheld = open(1);
  if ((trie == nullptr) != (stored == nullptr) || (trie == nullptr) != (unheld == nullptr)) abort();
  if (trie == nullptr) return 0;
  const std::string keys[] = {"", "a", "ab", "abc", "k1", "k10", "\xff", bytes.substr(0, 3)};
  for (const std::string& key : keys) {
    std::string completion, stored_completion;
    std::unique_ptr<MemBlock> value, stored_value;
    const bool found = trie->FindPrefix(key, &completion, &value);
    if (found != stored->FindPrefix(key, &stored_completion, &stored_value)) abort();
    if (found && (completion != stored_completion || (value == nullptr) != (stored_value == nullptr) ||
                  (value != nullptr && value->AsStringPiece() != stored_value->AsStringPiece()))) {
      abort();
    }
    trie->FindPrefix(key, nullptr, nullptr);
    // Exact lookups through index blocks held below their parents answer as
    // through a cache of one block, which holds none, before and after the
    // blocks on their path are kept (damaged files included: the stored
    // blocks may answer otherwise there).
    for (int pass = 0; pass < 2; ++pass) {
      std::shared_ptr<MemBlock> keep, unheld_keep;
      StringPiece exact, unheld_exact;
      const bool has = trie->FindValue(key, &keep, &exact);
      if (has != unheld->FindValue(key, &unheld_keep, &unheld_exact) || (has && exact != unheld_exact)) abort();
    }
    // Exact lookups: a value lies inside the memory kept for it.
    for (const BlockTrie* t : {trie.get(), stored.get()}) {
      std::shared_ptr<MemBlock> keep;
      StringPiece exact;
      if (t->FindValue(key, &keep, &exact) &&
          (keep == nullptr || exact.data() < keep->data() || exact.data() + exact.size() > keep->data() + keep->length())) {
        abort();
      }
      // A noted lookup finds the same value; its note is made from it once.
      std::shared_ptr<MemBlock> noted_keep;
      StringPiece noted;
      carmo_vzd_offline::search::Trie::ValueNote* note = nullptr;
      const bool has = t->FindValue(key, &keep, &exact);
      if (has != t->FindNotedValue(key, &noted_keep, &noted, &note)) abort();
      if (has && noted != exact) abort();
      if (note != nullptr) {
        const auto made = note->Get<std::string>([noted] { return std::make_shared<const std::string>(noted.ToString()); });
        if (*made != exact.ToString()) abort();
      }
    }
  }
  WalkTrie(*trie, "");
  WalkTrie(*trie, "a");
  WalkTrie(*trie, "k1");
  return 0;
}
