// Test-only: block tries built in memory and opened over their bytes.
#ifndef VZD_OFFLINE_SEARCH_INDEX_TESTING_TRIE_FILES_H_
#define VZD_OFFLINE_SEARCH_INDEX_TESTING_TRIE_FILES_H_

#include <algorithm>
#include <memory>
#include <ostream>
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

// What FindPrefix answers, in one comparable value.
struct TrieAnswer {
  bool found = false;
  std::string completion;
  bool has_value = false;
  std::string value;
  bool operator==(const TrieAnswer& o) const {
    return found == o.found && completion == o.completion && has_value == o.has_value &&
           value == o.value;
  }
};

inline std::ostream& operator<<(std::ostream& os, const TrieAnswer& a) {
  return os << (a.found ? "found +" + a.completion : std::string("absent"))
            << (a.has_value ? " =" + a.value : std::string());
}

inline TrieAnswer Absent() { return TrieAnswer(); }
inline TrieAnswer Found(std::string completion) { return TrieAnswer{true, std::move(completion), false, ""}; }
inline TrieAnswer Found(std::string completion, std::string value) {
  return TrieAnswer{true, std::move(completion), true, std::move(value)};
}

inline TrieAnswer FindAnswer(const Trie& trie, const std::string& key) {
  TrieAnswer a;
  std::unique_ptr<MemBlock> value;
  std::string completion;
  a.found = trie.FindPrefix(key, &completion, &value);
  if (!a.found) return a;
  a.completion = completion;
  if (value != nullptr) {
    a.has_value = true;
    a.value = value->AsStringPiece().ToString();
  }
  return a;
}

// What FindValue answers: the value, "<absent>", or "<outside>" for a value
// that does not lie in the memory kept for it.
inline std::string ValueAnswer(const Trie& trie, const std::string& key) {
  std::shared_ptr<MemBlock> keep;
  StringPiece value;
  if (!trie.FindValue(key, &keep, &value)) return "<absent>";
  if (keep == nullptr || value.data() < keep->data() ||
      value.data() + value.size() > keep->data() + keep->length()) {
    return "<outside>";
  }
  return value.ToString();
}

// "key=value" of every entry that begins with prefix, in the trie's order.
inline std::vector<std::string> EntryTexts(const Trie& trie, const std::string& prefix) {
  std::vector<std::string> seen;
  for (auto it = trie.NewIterator(prefix); !it->Done(); it->Next()) {
    seen.push_back(it->key() + "=" + it->value().ToString());
  }
  return seen;
}

// Keys sharing prefixes at every depth, keys that are prefixes of others,
// an empty key and bytes above 0x7f.
inline TrieEntries MixedEntries(int count) {
  std::vector<std::string> keys = {""};
  for (int i = 0; i < count; ++i) {
    const std::string key = "k" + std::to_string(i * 7919 % 1000) + (i % 3 == 0 ? "" : "\xe9x") +
                            std::string(static_cast<size_t>(i % 5), static_cast<char>('a' + i % 4));
    keys.push_back(key);
    keys.push_back(key.substr(0, key.size() / 2));
  }
  std::sort(keys.begin(), keys.end(), TrieOrderLess);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  TrieEntries entries;
  for (const std::string& key : keys) entries.push_back({key, std::to_string(key.size()) + key});
  return entries;
}

// Every key, every prefix of one, and keys just beside them.
inline std::vector<std::string> ProbeKeys(const TrieEntries& entries) {
  std::vector<std::string> probes = {"", "\xff", "zz", std::string(1, '\0')};
  for (const auto& e : entries) {
    for (size_t n = 0; n <= e.first.size(); ++n) probes.push_back(e.first.substr(0, n));
    probes.push_back(e.first + '\0');
    probes.push_back(e.first + "\xff");
    if (!e.first.empty()) {
      std::string next = e.first;
      ++next.back();
      probes.push_back(next);
    }
  }
  return probes;
}

inline std::unique_ptr<common::Reader> MakeStringReader(std::string bytes) {
  return std::make_unique<common::StringReader>(std::make_unique<StringDataMemBlock>(std::move(bytes)));
}

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_TESTING_TRIE_FILES_H_
