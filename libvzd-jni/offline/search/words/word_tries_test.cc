/*
 * Checks the tries that the Make...Trie functions open: first how many entries each one holds,
 * then that each answers prefix questions as the trie from OpenWordTrieImageForTest does, and last
 * the values stored under a few chosen keys. Those values are serialized protos, so the later
 * tests copy the bytes out with FindExact and parse them. SpecialConstraints does both steps and
 * returns a set of tuples that can be compared whole. The tests open their own tries and share no
 * state.
 */
#include "offline/search/words/word_tries.h"

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "offline/search/index/testing/trie_files.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// The value stored for exactly this key, or "" with found false.
bool FindExact(const Trie& trie, const std::string& key, std::string* value) {
  std::string completion;
  std::unique_ptr<MemBlock> block;
  // A prefix question also succeeds for a key that is only the start of a longer one, so a
  // nonempty completion has to count as a miss here. The value is copied out below, which lets
  // callers pass a temporary trie that is gone when the call's statement ends.
  if (!trie.FindPrefix(key, &completion, &block) || !completion.empty() || !block) return false;
  *value = block->AsStringPiece().ToString();
  return true;
}

// Walks the iterator from the empty prefix, which every key starts with, so the steps taken are
// the number of entries.
size_t CountEntries(const Trie& trie) {
  size_t n = 0;
  for (auto it = trie.NewIterator(""); !it->Done(); it->Next()) ++n;
  return n;
}

using Special = std::tuple<std::string, std::string, bool, bool>;  // country, language, before, after

// Failures are reported with EXPECT because ASSERT cannot be used in a function that returns a
// value; the caller then goes on with whatever was parsed. The result is a set, so the stored
// order of the constraints does not matter to the comparisons.
std::set<Special> SpecialConstraints(const Trie& trie, const std::string& key) {
  std::string value;
  EXPECT_TRUE(FindExact(trie, key, &value)) << key;
  SpecialWordConstraintSetProto set;
  EXPECT_TRUE(set.ParseFromString(value));
  std::set<Special> out;
  for (const auto& c : set.constraint()) out.insert({c.country(), c.street_language(), c.before(), c.after()});
  return out;
}

TEST(WordTriesTest, EveryTableOpensWithAllItsEntries) {
  // The counts are exact, so adding or removing a word in a table means changing its number here.
  const struct {
    const char* name;
    std::unique_ptr<Trie> (*make)();
    size_t entries;
  } tables[] = {
      {"visible_type", MakeVisibleTypeTrie, 1365}, {"directional", MakeDirectionalTrie, 26},
      {"premise", MakePremiseTrie, 646},           {"street_num_id", MakeStreetNumIdTrie, 61},
      {"near_me", MakeNearMeTrie, 488},            {"stopwords", MakeStopwordTrie, 480},
  };
  for (const auto& t : tables) {
    std::unique_ptr<Trie> trie = t.make();
    // Stops the test here, since the next line dereferences the pointer.
    ASSERT_NE(trie, nullptr) << t.name;
    EXPECT_EQ(CountEntries(*trie), t.entries) << t.name;
  }
}

// The opened tables answer every prefix question exactly as the stored
// images do: each key, each of its prefixes, extensions and near misses.
TEST(WordTriesTest, TablesAnswerAsTheirStoredImages) {
  const struct {
    WordTrie which;
    std::unique_ptr<Trie> (*make)();
  } tables[] = {
      {WordTrie::kVisibleType, MakeVisibleTypeTrie}, {WordTrie::kDirectional, MakeDirectionalTrie},
      {WordTrie::kPremise, MakePremiseTrie},         {WordTrie::kStreetNumId, MakeStreetNumIdTrie},
      {WordTrie::kNearMe, MakeNearMeTrie},           {WordTrie::kStopword, MakeStopwordTrie},
  };
  for (const auto& t : tables) {
    const std::unique_ptr<Trie> image = OpenWordTrieImageForTest(t.which);
    const std::unique_ptr<Trie> trie = t.make();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(trie, nullptr);
    // Fixed questions that do not depend on a table's contents. The set also merges the many
    // prefixes that keys share, so each question is asked once.
    std::set<std::string> asked = {"", "zzzz", "\xff", "nearby", " ", "a b c d"};
    for (auto it = image->NewIterator(""); !it->Done(); it->Next()) {
      const std::string& key = it->key();
      // The bound includes key.size(), so the whole key is asked as well: "st" adds "", "s" and
      // "st".
      for (size_t n = 0; n <= key.size(); ++n) asked.insert(key.substr(0, n));
      asked.insert(key + "a");
      asked.insert(key + " ");
      // A near miss that shares all but the last byte with a real key: "st" becomes "s\xff".
      if (!key.empty()) asked.insert(key.substr(0, key.size() - 1) + "\xff");
    }
    // The questions cover every kind of answer.
    size_t found = 0, completed = 0, without_value = 0;
    for (const std::string& key : asked) {
      const TrieAnswer expected = FindAnswer(*image, key);
      EXPECT_EQ(FindAnswer(*trie, key), expected) << static_cast<int>(t.which) << " '" << key << "'";
      found += expected.found;
      completed += expected.found && !expected.completion.empty();
      without_value += expected.found && !expected.has_value;
    }
    // Each key of the image was itself asked, so there are at least as many hits as entries. This
    // and the next two checks keep the comparison above from passing on questions that all miss.
    EXPECT_GE(found, CountEntries(*image));
    EXPECT_GT(completed, 0u);
    EXPECT_GT(without_value, 0u);
    // Compares iteration as well as lookup. "\xd1" is the first byte of a two-byte UTF-8
    // character, so this prefix ends inside a character.
    for (const std::string& prefix : {"", "a", "s", "st", "in d", "\xd1", "zzzz"}) {
      EXPECT_EQ(EntryTexts(*trie, prefix), EntryTexts(*image, prefix))
          << static_cast<int>(t.which) << " '" << prefix << "'";
    }
  }
}

TEST(WordTriesTest, ExtIsADirectionalOfAustraliaAndNewZealand) {
  // The whole set is compared, so a further country or language under this key would fail the test
  // too.
  EXPECT_EQ(SpecialConstraints(*MakeDirectionalTrie(), "ext"),
            (std::set<Special>{{"AU", "en", true, true}, {"NZ", "en", true, true}}));
}

TEST(WordTriesTest, HashIsASpanishHouseNumberWordAndAStopWordEverywhere) {
  const std::set<Special> num = SpecialConstraints(*MakeStreetNumIdTrie(), "#");
  // Looks for one tuple only; the key may carry constraints of other languages.
  EXPECT_EQ(num.count(Special{"", "es", true, true}), 1u);
  std::string value;
  ASSERT_TRUE(FindExact(*MakeStopwordTrie(), "#", &value));
  StopwordConstraintSetProto stop;
  ASSERT_TRUE(stop.ParseFromString(value));
  // Has to stop the test on any other size, because constraint(0) is read next.
  ASSERT_EQ(stop.constraint_size(), 1);
  EXPECT_EQ(stop.constraint(0).language(), "");
  EXPECT_EQ(stop.constraint(0).region(), "");
}

TEST(WordTriesTest, BeforeOnlyKeysCarryNoAfterSide) {
  // "chaussee" stands only in before-only groups (de, fr); "ch" also in an
  // English after-only one.
  EXPECT_EQ(SpecialConstraints(*MakeVisibleTypeTrie(), "chaussee"),
            (std::set<Special>{{"", "de", true, false}, {"", "fr", true, false}}));
  // Only the two groups of interest are looked up, so further groups under "ch" do not matter.
  const std::set<Special> ch = SpecialConstraints(*MakeVisibleTypeTrie(), "ch");
  EXPECT_EQ(ch.count(Special{"", "de", true, false}), 1u);
  EXPECT_EQ(ch.count(Special{"", "en", false, true}), 1u);
}

TEST(WordTriesTest, EmptyKeyNearMeAndMultiGroupStopWords) {
  std::string value;
  ASSERT_TRUE(FindExact(*MakeStopwordTrie(), "", &value));
  StopwordConstraintSetProto empty;
  ASSERT_TRUE(empty.ParseFromString(value));
  EXPECT_EQ(empty.constraint_size(), 2);  // (any) and lv

  ASSERT_TRUE(FindExact(*MakeNearMeTrie(), "near me", &value));
  NearMeLanguagesProto near;
  ASSERT_TRUE(near.ParseFromString(value));
  std::set<std::string> languages;
  for (int i = 0; i < near.language_size(); ++i) languages.insert(near.language(i));
  EXPECT_EQ(languages.count("en"), 1u);
  EXPECT_EQ(languages.count("seed"), 1u);

  ASSERT_TRUE(FindExact(*MakeStopwordTrie(), "near", &value));
  StopwordConstraintSetProto near_stop;
  ASSERT_TRUE(near_stop.ParseFromString(value));
  // Pairs of language and region. One key can hold the same language twice, once with a region and
  // once without.
  std::set<std::pair<std::string, std::string>> got;
  for (const auto& c : near_stop.constraint()) got.insert({c.language(), c.region()});
  EXPECT_EQ(got, (std::set<std::pair<std::string, std::string>>{{"en", ""}, {"en", "IN"}}));
  // "near" is stored and "nearby" is not: a stored key must not answer for a longer word that
  // starts with it.
  EXPECT_FALSE(FindExact(*MakeStopwordTrie(), "nearby", &value));
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
