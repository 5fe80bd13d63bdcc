// Random key sets against a model: block tries of several block sizes and
// the simple trie must answer every lookup and iteration alike.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/index/block_trie.h"
#include "offline/search/index/simple_trie.h"
#include "offline/search/index/testing/simple_trie_writer.h"
#include "offline/search/index/testing/trie_files.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// The reference answers, computed by scanning all keys in a sorted vector. It is slow but shares
// only TrieOrderLess with the tries under test.
class Model {
 public:
  explicit Model(const std::map<std::string, std::string>& entries) : entries_(entries) {
    for (const auto& e : entries) keys_.push_back(e.first);
    // The map orders a key before its extensions, trie order after them: a, ab becomes ab, a.
    std::sort(keys_.begin(), keys_.end(),
              [](const std::string& a, const std::string& b) { return TrieOrderLess(a, b); });
  }

  TrieEntries InTrieOrder() const {
    TrieEntries out;
    for (const std::string& k : keys_) out.push_back({k, entries_.at(k)});
    return out;
  }

  // Shrinks the first match to what it has in common with each further one. With keys abcd and
  // abce, prefix a gives the common prefix abc, hence completion bc and no value; were abc a key
  // too, its value would be returned.
  TrieAnswer Find(const std::string& prefix) const {
    TrieAnswer a;
    std::string common;
    for (const std::string& k : WithPrefix(prefix)) {
      if (!a.found) {
        common = k;
        a.found = true;
      }
      size_t c = 0;
      while (c < common.size() && c < k.size() && common[c] == k[c]) ++c;
      common.resize(c);
    }
    if (!a.found) return a;
    // Every match begins with prefix, so common is never shorter than it and substr stays in
    // range.
    a.completion = common.substr(prefix.size());
    auto it = entries_.find(common);
    if (it != entries_.end()) {
      a.has_value = true;
      a.value = it->second;
    }
    return a;
  }

  std::vector<std::string> WithPrefix(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& k : keys_) {
      if (k.compare(0, prefix.size(), prefix) == 0 && k.size() >= prefix.size()) out.push_back(k);
    }
    return out;
  }

 private:
  std::map<std::string, std::string> entries_;
  std::vector<std::string> keys_;  // trie order
};

// The keys an iterator yields, for comparison with WithPrefix. A wrong value or a null iterator
// adds a marker text, so one list comparison checks keys, order and values together.
std::vector<std::string> Walk(const Trie& trie, const std::string& prefix,
                              const std::map<std::string, std::string>& entries) {
  std::vector<std::string> out;
  std::unique_ptr<Trie::Iterator> it = trie.NewIterator(prefix);
  if (it == nullptr) return {"<no iterator>"};
  for (; !it->Done(); it->Next()) {
    out.push_back(it->key());
    auto e = entries.find(it->key());
    if (e == entries.end() || e->second != it->value().ToString()) out.push_back("<bad value>");
  }
  return out;
}

// Uses the same "<absent>" text as ValueAnswer. The test's values are v's with a number, or
// "root", so none can be mistaken for it.
std::string ExpectedValue(const std::map<std::string, std::string>& entries, const std::string& key) {
  auto it = entries.find(key);
  return it == entries.end() ? "<absent>" : it->second;
}

std::string RandomKey(std::mt19937* rng, int max_length) {
  // Few letters make shared prefixes and repeated keys likely. The bytes 0x00 and 0xff sit at both
  // ends of the unsigned order and would expose signed comparisons or strings cut at a zero byte.
  static const char kAlphabet[] = {'a', 'b', 'c', '\x00', '\xff'};
  std::string key(std::uniform_int_distribution<int>(0, max_length)(*rng), 'a');
  for (char& c : key) c = kAlphabet[std::uniform_int_distribution<int>(0, 4)(*rng)];
  return key;
}

TEST(TrieModelTest, RandomKeySetsAnswerLikeTheModel) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 rng(40);
  for (int round = 0; round < 40; ++round) {
    std::map<std::string, std::string> entries;
    // The first 20 rounds stay at 12 keys or fewer, including possibly none; later ones go up to
    // 300.
    const int n = std::uniform_int_distribution<int>(0, round < 20 ? 12 : 300)(rng);
    for (int i = 0; i < n; ++i) {
      // A repeated key overwrites its earlier value, so there may be fewer than n entries. The
      // number i makes each value distinct, so a value returned for the wrong key shows up.
      entries[RandomKey(&rng, 6)] = std::string(std::uniform_int_distribution<int>(0, 3)(rng), 'v') +
                                   std::to_string(i);
    }
    if (round % 3 == 0) entries[""] = "root";
    std::set<std::string> probes;
    for (const auto& e : entries) {
      // Probes cover each key, all its prefixes down to the empty one, and one extension that is
      // often absent.
      for (size_t l = 0; l <= e.first.size(); ++l) probes.insert(e.first.substr(0, l));
      probes.insert(e.first + "a");
    }
    // One byte longer than the longest random key, so some probes run past every stored key.
    for (int i = 0; i < 50; ++i) probes.insert(RandomKey(&rng, 7));
    // The same keys behind a 7-byte stem, so that searches meet keys longer
    // than 8 bytes that agree on their first 8.
    if (round % 2 == 1) {
      // The explicit length keeps the zero byte inside the stem, and the split literals stop the
      // hex escapes from taking in the letters after them.
      const std::string stem("st\xff" "em\x00" "a", 7);
      std::map<std::string, std::string> stemmed;
      for (const auto& e : entries) stemmed[stem + e.first] = e.second;
      // These end before or inside the stem, where all keys still agree and the completion must
      // supply the rest of it.
      std::set<std::string> stemmed_probes = {"", "st", stem.substr(0, 6)};
      for (const std::string& p : probes) stemmed_probes.insert(stem + p);
      entries = std::move(stemmed);
      probes = std::move(stemmed_probes);
    }
    // Built only after the stems are in place, since it copies the entries.
    const Model model(entries);

    std::unique_ptr<Trie> simple =
        std::move(MakeSimpleTrie(std::make_unique<StringDataMemBlock>(WriteSimpleTrie(entries))).value());
    // The block size may change the file's layout but no answer.
    for (uint64_t block_size : {1, 24, 8192}) {
      const std::string file = BuildBlockTrieFile(model.InTrieOrder(), block_size);
      std::unique_ptr<BlockTrie> trie = BlockTrie::Create(MakeStringReader(file));
      // Blocks read as stored: exact lookups take FindPrefix's road.
      std::unique_ptr<BlockTrie> undecoded = BlockTrie::Create(MakeStringReader(file), 0);
      ASSERT_NE(nullptr, trie) << round << " " << block_size;
      ASSERT_NE(nullptr, undecoded) << round << " " << block_size;
      for (const std::string& p : probes) {
        const TrieAnswer expected = model.Find(p);
        ASSERT_EQ(expected, FindAnswer(*trie, p)) << "round " << round << " block " << block_size
                                            << " key '" << p << "'";
        ASSERT_EQ(model.WithPrefix(p), Walk(*trie, p, entries)) << round << " '" << p << "'";
        ASSERT_EQ(ExpectedValue(entries, p), ValueAnswer(*trie, p)) << round << " block " << block_size << " '" << p << "'";
        ASSERT_EQ(ExpectedValue(entries, p), ValueAnswer(*undecoded, p)) << round << " '" << p << "'";
      }
    }
    for (const std::string& p : probes) {
      // The empty key is not looked up in the simple trie; the walk after this loop still covers
      // the empty prefix.
      if (p.empty()) continue;
      ASSERT_EQ(model.Find(p), FindAnswer(*simple, p)) << "simple, round " << round << " key '" << p << "'";
      ASSERT_EQ(model.WithPrefix(p), Walk(*simple, p, entries)) << round << " '" << p << "'";
      ASSERT_EQ(ExpectedValue(entries, p), ValueAnswer(*simple, p)) << "simple, round " << round << " '" << p << "'";
    }
    EXPECT_EQ(model.WithPrefix(""), Walk(*simple, "", entries));
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
