#include "offline/search/words/word_tries.h"

#include <cstddef>
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

// A table decoded once for the process: its entries in trie order, and the
// position of every key.
struct WordTable {
  std::vector<std::string> keys;
  std::vector<std::string> values;
  std::unordered_map<std::string, size_t> positions;
};

// The bytes live for the whole process, so the block never frees them.
std::unique_ptr<Trie> OpenImage(const unsigned char* data, size_t size) {
  return BlockTrie::Create(std::make_unique<common::StringReader>(
      common::MakeNoCleanupMemBlock(reinterpret_cast<const char*>(data), size)));
}

// Walking a block trie's bit streams costs microseconds per lookup, and every
// query looks its words up many times; the decoded table answers the same
// questions by hashing and binary search.
WordTable Decode(const unsigned char* data, size_t size) {
  WordTable table;
  std::unique_ptr<Trie> image = OpenImage(data, size);
  std::unique_ptr<Trie::Iterator> it = image == nullptr ? nullptr : image->NewIterator("");
  for (; it != nullptr && !it->Done(); it->Next()) {
    table.positions.emplace(it->key(), table.keys.size());
    table.keys.push_back(it->key());
    table.values.push_back(it->value().ToString());
  }
  return table;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

class WordTableTrie : public Trie {
 public:
  explicit WordTableTrie(const WordTable* table) : table_(table) {}

  bool FindPrefix(const std::string& key, std::string* completion, std::unique_ptr<MemBlock>* value) const override {
    // A key is the last of the keys that begin with it, so it is their
    // common prefix.
    const auto exact = table_->positions.find(key);
    if (exact != table_->positions.end()) {
      if (completion != nullptr) completion->clear();
      if (value != nullptr) *value = ValueBlock(exact->second);
      return true;
    }
    const size_t low = Low(key);
    if (low == table_->keys.size() || !StartsWith(table_->keys[low], key)) return false;
    const size_t high = High(key, low);
    const std::string& first = table_->keys[low];
    const std::string& last = table_->keys[high - 1];
    size_t common = key.size();
    while (common < first.size() && common < last.size() && first[common] == last[common]) ++common;
    if (completion != nullptr) completion->assign(first, key.size(), common - key.size());
    if (value != nullptr) {
      value->reset();
      if (last.size() == common) *value = ValueBlock(high - 1);
    }
    return true;
  }

  std::unique_ptr<Iterator> NewIterator(const std::string& prefix) const override {
    const size_t low = Low(prefix);
    return std::make_unique<TableIterator>(table_, low, High(prefix, low));
  }

 private:
  class TableIterator : public Iterator {
   public:
    TableIterator(const WordTable* table, size_t at, size_t end) : table_(table), at_(at), end_(end) {}
    const std::string& key() const override { return table_->keys[at_]; }
    StringPiece value() const override { return StringPiece(table_->values[at_]); }
    bool Done() const override { return at_ >= end_; }
    void Next() override {
      if (at_ < end_) ++at_;
    }

   private:
    const WordTable* table_;
    size_t at_;
    size_t end_;
  };

  std::unique_ptr<MemBlock> ValueBlock(size_t i) const {
    return common::MakeNoCleanupMemBlock(table_->values[i].data(), table_->values[i].size());
  }
  // The keys that begin with prefix are [Low, High): the ones before come
  // before it in trie order and the ones after do not begin with it.
  size_t Low(const std::string& prefix) const {
    const auto& keys = table_->keys;
    return std::partition_point(keys.begin(), keys.end(),
                                [&](const std::string& k) {
                                  return !StartsWith(k, prefix) && TrieOrderLess(k, prefix);
                                }) -
           keys.begin();
  }
  size_t High(const std::string& prefix, size_t low) const {
    const auto& keys = table_->keys;
    return std::partition_point(keys.begin() + low, keys.end(),
                                [&](const std::string& k) { return StartsWith(k, prefix); }) -
           keys.begin();
  }

  const WordTable* table_;
};

struct Image {
  const unsigned char* data;
  size_t size;
};

Image ImageOf(WordTrie which) {
  switch (which) {
    case WordTrie::kVisibleType:
      return {kVisibleTypeTrie, kVisibleTypeTrieSize};
    case WordTrie::kDirectional:
      return {kDirectionalTrie, kDirectionalTrieSize};
    case WordTrie::kPremise:
      return {kPremiseTrie, kPremiseTrieSize};
    case WordTrie::kStreetNumId:
      return {kStreetNumIdTrie, kStreetNumIdTrieSize};
    case WordTrie::kNearMe:
      return {kNearMeTrie, kNearMeTrieSize};
    case WordTrie::kStopword:
      return {kStopwordTrie, kStopwordTrieSize};
  }
  return {nullptr, 0};
}

constexpr WordTrie kWordTries[] = {WordTrie::kVisibleType, WordTrie::kDirectional, WordTrie::kPremise,
                                   WordTrie::kStreetNumId, WordTrie::kNearMe,      WordTrie::kStopword};

// Every table, decoded at the first use of any (a few thousand entries), and
// kept for the process: tries may be opened until it ends.
std::unique_ptr<Trie> OpenTable(WordTrie which) {
  static const std::vector<WordTable>* const tables = [] {
    auto* decoded = new std::vector<WordTable>();
    for (WordTrie t : kWordTries) decoded->push_back(Decode(ImageOf(t).data, ImageOf(t).size));
    return decoded;
  }();
  return std::make_unique<WordTableTrie>(&(*tables)[static_cast<size_t>(which)]);
}

}  // namespace

std::unique_ptr<Trie> MakeVisibleTypeTrie() { return OpenTable(WordTrie::kVisibleType); }
std::unique_ptr<Trie> MakeDirectionalTrie() { return OpenTable(WordTrie::kDirectional); }
std::unique_ptr<Trie> MakePremiseTrie() { return OpenTable(WordTrie::kPremise); }
std::unique_ptr<Trie> MakeStreetNumIdTrie() { return OpenTable(WordTrie::kStreetNumId); }
std::unique_ptr<Trie> MakeNearMeTrie() { return OpenTable(WordTrie::kNearMe); }
std::unique_ptr<Trie> MakeStopwordTrie() { return OpenTable(WordTrie::kStopword); }

std::unique_ptr<Trie> OpenWordTrieImageForTest(WordTrie which) {
  const Image image = ImageOf(which);
  return OpenImage(image.data, image.size);
}

}  // namespace search
}  // namespace carmo_vzd_offline
