/*
 * Checks the keyless trie decoder against fields written by EncodeKeylessTrie. Hand-derived bytes
 * first pin the coding itself, so that encoder and decoder cannot agree on a shared mistake;
 * random tries then compare every stored key and each of its prefixes with a plain search over the
 * map. Further tests cover cut or malformed fields and encodings the factory refuses. The coder
 * that writes and the decoder that reads must be given the same number of rank bits, since the two
 * are set up separately.
 */
#include "offline/search/feature/index_name_decoder.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/feature/testing/feature_codings.h"
#include "offline/search/index/trie.h"
#include "wire_bytes.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using orv_schema_testing::HexBytes;

MinFixedHitRankCoder Coder(int bits) {
  HitRankEncodingProto_MinFixed params;
  params.set_num_bits(bits);
  return MinFixedHitRankCoder::Create(params).value();
}

std::shared_ptr<IndexNameDecoder> Decoder(int bits) {
  IndexNamesEncodingProto encoding;
  encoding.mutable_keyless_trie()->mutable_hit_rank_encoding()->mutable_min_fixed()->set_num_bits(bits);
  return MakeIndexNameDecoder(encoding).value();
}

// A refused field is reported here and also yields a made-up pair instead of an empty list, so a
// query that expects no names cannot pass by accident.
IndexNames Decode(const IndexNameDecoder& decoder, const std::string& field, const std::string& key, bool prefix) {
  auto names = decoder.Decode(field.data(), field.size(), {key, prefix});
  EXPECT_TRUE(names.ok()) << HexBytes(key);
  return names.ok() ? names.value() : IndexNames{{999, -1}};
}

// Rank coded as the minimum: one 0 bit; the decoder reads 0.5104.
constexpr float kMin = 0.5104f;

// One map of entries with its coded form; queries[i], a key and its prefix flag, must give
// expected[i].
struct EdgeCase {
  const char* name;
  std::map<std::string, KeylessTrieEntry> entries;
  const char* bytes;  // derived by hand from the coding
  std::vector<std::pair<std::string, bool>> queries;
  std::vector<IndexNames> expected;
};

TEST(KeylessTrieTest, TheEdgeCasesDecodeFromHandDerivedBytes) {
  const MinFixedHitRankCoder coder = Coder(3);
  const std::string empty;
  // Bits fill a byte from its least significant end: the single leaf's 1 0 1 1 1 is 1 + 4 + 8 + 16
  // = 29, hex 1D. Queries for keys that were not stored, such as "zz", expect the entry that the
  // trie's shape leads them to.
  const std::vector<EdgeCase> cases = {
      {"empty field", {}, "", {{"", false}, {"abc", true}}, {{}, {}}},
      // leaf 1 | rank 0 | skipped 1 | set gamma(1) gamma(1): 1 0 1 1 1
      {"single leaf",
       {{"x", {kMin, {0}}}},
       "1D",
       {{"x", false}, {"", false}, {"zz", false}, {"", true}, {"q", true}},
       {{{0, kMin}}, {{0, kMin}}, {{0, kMin}}, {{0, kMin}}, {{0, kMin}}}},
      // branch gamma(3) = 0 1 1, two leaves, entries {0} and {1}:
      // 0 1 1 1 1 | 0 1 1 1 | 0 1 1 0 1 0
      {"branch on bit 0",
       {{std::string(1, '\x00'), {kMin, {0}}}, {std::string(1, '\x80'), {kMin, {1}}}},
       "DE 2D",
       {{std::string(1, '\x00'), false}, {std::string(1, '\x80'), false}, {"", true}, {"", false}},
       {{{0, kMin}}, {{1, kMin}}, {{0, kMin}, {1, kMin}}, {{0, kMin}}}},
      // terminal gamma(2) = 0 1 0, g = gamma(1), a leaf child; the child's
      // entry {0} first, then the terminal's own {1}
      {"terminal at the root",
       {{"", {kMin, {1}}}, {"a", {kMin, {0}}}},
       "DA 2D",
       {{"", false}, {"a", false}, {"longer", false}, {"", true}},
       {{{1, kMin}}, {{0, kMin}}, {{0, kMin}}, {{0, kMin}, {1, kMin}}}},
      // names {1, 4}: set gamma(2), gamma(2), gamma(slack 2 + 1):
      // 1 0 1 | 0 1 0 | 0 1 0 | 0 1 1
      {"two names", {{"k", {kMin, {1, 4}}}}, "95 0C", {{"k", false}}, {{{1, kMin}, {4, kMin}}}},
  };
  const std::shared_ptr<IndexNameDecoder> decoder = Decoder(3);
  for (const EdgeCase& c : cases) {
    const std::string field = EncodeKeylessTrie(c.entries, coder);
    // Stops the test on a mismatch, because the lookups below prove nothing about the coding
    // unless the field has the expected bytes.
    ASSERT_EQ(c.bytes, HexBytes(field)) << c.name;
    for (size_t i = 0; i < c.queries.size(); ++i) {
      EXPECT_EQ(c.expected[i], Decode(*decoder, field, c.queries[i].first, c.queries[i].second))
          << c.name << " query " << i;
    }
  }
}

TEST(KeylessTrieTest, RanksAndSkippedValuesAreRead) {
  const MinFixedHitRankCoder coder = Coder(4);
  const std::map<std::string, KeylessTrieEntry> entries = {
      {"main", {0.95f, {0, 2}, 9}}, {"mai", {0.7f, {1}, 1}}, {"elm", {0.6f, {3, 4, 70}, 300}}};
  // The skipped values 9, 1 and 300 take 7, 1 and 17 bits as gamma codes, so a decoder that
  // stepped over a fixed width would misread the sets and the entries after them.
  const std::string field = EncodeKeylessTrie(entries, coder);
  const std::shared_ptr<IndexNameDecoder> decoder = Decoder(4);
  // Ranks lose precision when coded, so the expected value goes through the coder as well instead
  // of being compared with 0.95.
  const float main_rank = coder.Decode(coder.Code(0.95f));
  EXPECT_EQ((IndexNames{{0, main_rank}, {2, main_rank}}), Decode(*decoder, field, "main", false));
  const float elm_rank = coder.Decode(coder.Code(0.6f));
  EXPECT_EQ((IndexNames{{3, elm_rank}, {4, elm_rank}, {70, elm_rank}}), Decode(*decoder, field, "elm", false));
  // "main" comes before its prefix "mai" in entry order.
  const float mai_rank = coder.Decode(coder.Code(0.7f));
  // The letters e and m first differ at key bit 4, where e has 0, so "elm" is entry 0 and is
  // counted into the offset. The terminal for "mai" then gives a width of 1 + 1, and the range is
  // [1, 3).
  EXPECT_EQ((IndexNames{{0, main_rank}, {2, main_rank}, {1, mai_rank}}), Decode(*decoder, field, "ma", true));
}

// The map's byte order puts "mai" before "main", but a terminal's own entry follows its child's,
// so the keys are sorted again into entry order.
std::vector<std::string> SortedKeys(const std::map<std::string, KeylessTrieEntry>& entries) {
  std::vector<std::string> keys;
  for (const auto& e : entries) keys.push_back(e.first);
  std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) { return TrieOrderLess(a, b); });
  return keys;
}

TEST(KeylessTrieTest, StoredKeysAndTheirPrefixesFindExactlyTheirEntries) {
  // The fixed seed gives the same tries on every run, so a reported round can be repeated.
  std::mt19937 rng(43);
  const MinFixedHitRankCoder coder = Coder(3);
  const std::shared_ptr<IndexNameDecoder> decoder = Decoder(3);
  // The values 00, 7F, 80 and FF exercise the first and last bits of a byte, and the zero byte
  // shows that keys are not treated as C strings.
  const char alphabet[] = {'a', 'b', 'c', '\x00', '\x7F', '\x80', '\xFF'};
  for (int round = 0; round < 200; ++round) {
    std::map<std::string, KeylessTrieEntry> entries;
    const int count = 1 + static_cast<int>(rng() % 12);
    uint32_t name = 0;
    // Runs until there are enough distinct keys, since emplace ignores a key that is already
    // present. Lengths are 0 to 4, so the empty key can occur too.
    while (static_cast<int>(entries.size()) < count) {
      std::string key;
      for (int i = static_cast<int>(rng() % 5); i > 0; --i) key.push_back(alphabet[rng() % sizeof(alphabet)]);
      KeylessTrieEntry entry{coder.Decode(static_cast<uint32_t>(rng() % 9)), {}, 1 + static_cast<uint32_t>(rng() % 5)};
      // The counter is not reset between entries, so names rise strictly within a set and no two
      // entries share one.
      for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) entry.names.push_back(name += 1 + rng() % 40);
      entries.emplace(key, entry);
    }
    const std::string field = EncodeKeylessTrie(entries, coder);
    const std::vector<std::string> keys = SortedKeys(entries);
    const auto pairs_of = [&](const std::string& key) {
      IndexNames out;
      for (uint32_t n : entries.at(key).names) out.emplace_back(n, entries.at(key).rank);
      return out;
    };
    for (const std::string& key : keys) {
      ASSERT_EQ(pairs_of(key), Decode(*decoder, field, key, false)) << round << " " << HexBytes(key);
      // Length 0 asks for all entries, and the full length asks for the key itself plus any longer
      // keys that start with it.
      for (size_t len = 0; len <= key.size(); ++len) {
        const std::string prefix = key.substr(0, len);
        IndexNames expected;
        for (const std::string& k : keys) {
          if (k.compare(0, len, prefix) == 0 && k.size() >= len) {
            const IndexNames p = pairs_of(k);
            expected.insert(expected.end(), p.begin(), p.end());
          }
        }
        ASSERT_EQ(expected, Decode(*decoder, field, prefix, true)) << round << " " << HexBytes(prefix);
      }
    }
    // A cut field either still holds every bit the lookup needs (and answers
    // the same) or is refused.
    const std::string& probe = keys[rng() % keys.size()];
    const IndexNames whole = Decode(*decoder, field, probe, false);
    // Starts at 1 because a field of size 0 is valid and gives no names, which would differ from
    // the whole field's answer.
    for (size_t cut = 1; cut < field.size(); ++cut) {
      // Calls the decoder directly, as the Decode helper would count an allowed refusal as a
      // failure.
      auto names = decoder->Decode(field.data(), cut, {probe, false});
      if (names.ok()) {
        EXPECT_EQ(whole, names.value()) << round << " cut " << cut;
      } else {
        EXPECT_EQ(2, names.status().code());
      }
    }
  }
}

// Read from the low bit, 06 is gamma 3 and then zeros, so the branch has no child to read. 01 is a
// leaf and a one-bit rank, after which no gamma follows. 55 is leaf, rank, skipped 1 and a set
// header of 2, with two bits left for the values.
TEST(KeylessTrieTest, AFieldEndingBeforeItsTrieOrEntryIsRefused) {
  const std::shared_ptr<IndexNameDecoder> decoder = Decoder(3);
  // A branch whose children are missing; a leaf without its entry; a leaf
  // whose set announces more values than follow; all-zero bits (no gamma).
  for (const std::string& field : {std::string("\x06", 1), std::string("\x01", 1), std::string("\x55", 1),
                                   std::string(12, '\0')}) {
    auto names = decoder->Decode(field.data(), field.size(), {"k", false});
    ASSERT_FALSE(names.ok()) << HexBytes(field);
    EXPECT_EQ(2, names.status().code());
  }
}

TEST(KeylessTrieTest, EncodingsWithoutTrieOrMinFixedAreRefused) {
  IndexNamesEncodingProto encoding;
  EXPECT_EQ(2, MakeIndexNameDecoder(encoding).status().code());
  // Makes the trie message present but empty, so this refusal comes from the absent min_fixed
  // encoding.
  encoding.mutable_keyless_trie();
  EXPECT_EQ(2, MakeIndexNameDecoder(encoding).status().code());
  encoding.mutable_keyless_trie()->mutable_hit_rank_encoding()->mutable_min_fixed()->set_num_bits(31);
  EXPECT_EQ(2, MakeIndexNameDecoder(encoding).status().code());
  // Differs from the refused encoding just above in the bit count alone; 0 is a valid count and
  // must not be taken for an absent one.
  encoding.mutable_keyless_trie()->mutable_hit_rank_encoding()->mutable_min_fixed()->set_num_bits(0);
  EXPECT_TRUE(MakeIndexNameDecoder(encoding).ok());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
