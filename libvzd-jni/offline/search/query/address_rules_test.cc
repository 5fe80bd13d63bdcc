#include "offline/search/query/address_rules.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "offline/search/index/testing/index_files.h"
#include "offline/search/query/testing/fixed_query_fragment.h"
#include "offline/search/words/word_tries.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using grammar::Grammar;
using grammar::Symbol;

// One tile of streets, all of street language en:
//   street: broadway {1}; street_stem: main {2}
//   rel_street: broadway {3 -> [1]}; rel_street_stem: main {3 -> [2]}
//   num: 12 {4}, 123 {6}; range: 2? {5}; rel_num: 12 {3}
//   tag: street_language:en {1..6}, sub_premise:after {4}
std::unique_ptr<InvertedIndex> OpenStreetIndex() {
  return OpenTestIndex(
      0, BuildTestIndexFile(MakeTestDescriptor({{"street", "", NAME_ATTACHMENT},
                                                {"street_stem", "", NAME_ATTACHMENT},
                                                {"rel_street", "", REL_ATTACHMENT},
                                                {"rel_street_stem", "", REL_ATTACHMENT},
                                                {"num", "", NAME_ATTACHMENT},
                                                {"range", "", NAME_ATTACHMENT},
                                                {"rel_num"},
                                                {"tag"}},
                                               1),
                            {{"broadway", 0, 0, {1}, {0.9f}},
                             {"main", 0, 1, {2}, {0.8f}},
                             {"broadway", 0, 2, {3}, {}, {{1}}},
                             {"main", 0, 3, {3}, {}, {{2}}},
                             {"12", 0, 4, {4}, {0.7f}},
                             {"123", 0, 4, {6}, {0.7f}},
                             {"2?", 0, 5, {5}, {0.6f}},
                             {"12", 0, 6, {3}},
                             {"street_language:en", 0, 7, {1, 2, 3, 4, 5, 6}},
                             {"sub_premise:after", 0, 7, {4}}}));
}

class AddressRulesTest : public ::testing::Test {
 protected:
  AddressRulesTest()
      : index_(OpenStreetIndex()),
        cache_(index_.get()),
        types_(MakeVisibleTypeTrie()),
        directionals_(MakeDirectionalTrie()),
        premises_(MakePremiseTrie()),
        number_words_(MakeStreetNumIdTrie()) {
    street_ = StreetName(&cache_, true, types_.get(), directionals_.get(), &grammar_);
    rel_street_ = StreetName(&cache_, false, types_.get(), directionals_.get(), &grammar_);
    premise_ = Premise(&cache_, premises_.get(), &grammar_);
    street_address_ =
        StreetAddress(&cache_, number_words_.get(), street_, rel_street_, premise_, &grammar_);
    rel_street_address_ =
        RelStreetAddress(&cache_, number_words_.get(), rel_street_, premise_, &grammar_);
  }

  std::unique_ptr<InvertedIndex> index_;
  InvertedIndexCache cache_;
  std::unique_ptr<Trie> types_;
  std::unique_ptr<Trie> directionals_;
  std::unique_ptr<Trie> premises_;
  std::unique_ptr<Trie> number_words_;
  Grammar grammar_;
  Symbol street_;
  Symbol rel_street_;
  Symbol premise_;
  Symbol street_address_;
  Symbol rel_street_address_;
};

struct Case {
  std::vector<std::string> words;
  const char* prefix;  // what the last word was typed as, "" when it is complete
  ReadingTextList readings;
};

const char kType[] = "special_word:visible_type:en";
const char kDirection[] = "special_word:directional:en";

TEST_F(AddressRulesTest, StreetNames) {
  ASSERT_TRUE(grammar_.errors().empty());
  const Case cases[] = {
      // A full street name, typed or not.
      {{"broadway"}, "", {{"street:broadway"}}},
      {{"broadway"}, "broadway", {{"street:broadway"}}},
      // A stem alone only while typed; with a street-type word always.
      {{"main"}, "", {}},
      {{"main"}, "main", {{"street_stem:main"}}},
      {{"highway", "main"}, "", {{kType, "street_stem:main"}}},
      {{"main", "st"}, "", {{"street_stem:main", kType}}},
      {{"main", "st"}, "st", {{"street_stem:main", kType}}},
      // Between directionals, with or without a street type inside.
      {{"north", "main", "south"}, "", {{kDirection, "street_stem:main", kDirection}}},
      {{"north", "main", "st", "south"}, "",
       {{kDirection, "street_stem:main", kType, kDirection}}},
      {{"north", "main"}, "", {{kDirection, "street_stem:main"}}},
      {{"main", "north", "south"}, "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchReadingTexts(grammar_, street_, c.words, c.prefix), c.readings)
        << c.words[0] << " " << c.words.size() << " '" << c.prefix << "'";
  }
  EXPECT_EQ(MatchReadingTexts(grammar_, rel_street_, {"main", "st"}),
            (ReadingTextList{{"rel_street_stem:main", kType}}));
  EXPECT_TRUE(MatchReadingTexts(grammar_, rel_street_, {"main"}).empty());
}

TEST_F(AddressRulesTest, Premises) {
  const char kPremiseWord[] = "special_word:premise:en";
  const Case cases[] = {
      {{"apt", "4"}, "", {{kPremiseWord, "regexp_premise"}}},
      {{"4", "apt"}, "", {{"regexp_premise", kPremiseWord}}},
      // A premise shape or word alone only while typed.
      {{"4"}, "", {}},
      {{"4"}, "4", {{"regexp_premise"}}},
      {{"apt"}, "", {}},
      {{"apt"}, "apt", {{kPremiseWord}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchReadingTexts(grammar_, premise_, c.words, c.prefix), c.readings)
        << c.words[0] << " " << c.words.size() << " '" << c.prefix << "'";
  }
}

TEST_F(AddressRulesTest, StreetAddresses) {
  const char kNumberWord[] = "special_word:street_num_id:en";
  const Case cases[] = {
      // An index number on either side of the relative street; a number
      // known only by its shape on either side of the direct street.
      {{"12", "broadway"}, "",
       {{"regexp_number", "street:broadway"}, {"num:12", "rel_street:broadway"}}},
      {{"broadway", "12"}, "",
       {{"street:broadway", "regexp_number"}, {"rel_street:broadway", "num:12"}}},
      {{"7", "broadway"}, "", {{"regexp_number", "street:broadway"}}},
      {{"broadway", "7"}, "", {{"street:broadway", "regexp_number"}}},
      // "no" also introduces a premise.
      {{"no", "7", "broadway"}, "",
       {{kNumberWord, "regexp_number", "street:broadway"},
        {"special_word:premise:en", "regexp_premise", "street:broadway"}}},
      {{"broadway", "apt", "4"}, "",
       {{"street:broadway", "special_word:premise:en", "regexp_premise"}}},
      // While typed, an index number alone (last) with its words before it.
      {{"12"}, "12", {{"num:12"}}},
      {{"12"}, "", {}},
      {{"no", "12"}, "12", {{kNumberWord, "num:12"}}},
      {{"no", "12"}, "", {}},
      {{"12", "no"}, "no", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchReadingTexts(grammar_, street_address_, c.words, c.prefix), c.readings)
        << c.words[0] << " " << c.words.size() << " '" << c.prefix << "'";
  }
}

TEST_F(AddressRulesTest, RelStreetAddresses) {
  const Case cases[] = {
      {{"12", "broadway"}, "", {{"(o rel_num:12 regexp_number)", "rel_street:broadway"}}},
      {{"broadway", "12"}, "", {{"rel_street:broadway", "(o rel_num:12 regexp_number)"}}},
      {{"broadway"}, "", {{"rel_street:broadway"}}},
      {{"12"}, "12", {{"rel_num:12"}}},
      {{"12"}, "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchReadingTexts(grammar_, rel_street_address_, c.words, c.prefix), c.readings)
        << c.words[0] << " " << c.words.size() << " '" << c.prefix << "'";
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
