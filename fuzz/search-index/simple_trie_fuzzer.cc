// Arbitrary bytes as a simple trie block: lookups and bounded iterations.
// Every key an iterator returns begins with its prefix.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "offline/search/index/simple_trie.h"

namespace {

using carmo_vzd_offline::search::Trie;

constexpr int kMaxSteps = 2048;

void Walk(const Trie& trie, const std::string& prefix) {
  std::unique_ptr<Trie::Iterator> it = trie.NewIterator(prefix);
  for (int step = 0; step < kMaxSteps && !it->Done(); ++step, it->Next()) {
    if (it->key().compare(0, prefix.size(), prefix) != 0) __builtin_trap();
    volatile size_t length = it->value().size();
    (void)length;
  }
}

}  // namespace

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
  Walk(**trie, "");
  Walk(**trie, "a");
  Walk(**trie, "ab");
  return 0;
}
