#include "offline/search/query/address_rules.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "offline/search/query/testing/fixed_query_fragment.h"
#include "offline/search/query/testing/street_test_index.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using grammar::Symbol;

class AddressRulesTest : public ::testing::Test {
 protected:
  AddressRulesTest() : index_(OpenStreetIndex()), rules_(index_.get()) {}

  std::unique_ptr<InvertedIndex> index_;
  TestAddressGrammar rules_;
  grammar::Grammar& grammar_ = rules_.grammar;
  const Symbol street_ = rules_.street;
  const Symbol rel_street_ = rules_.rel_street;
  const Symbol premise_ = rules_.premise;
  const Symbol street_address_ = rules_.street_address;
  const Symbol rel_street_address_ = rules_.rel_street_address;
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
      // Typed "st" also stands for the US words "stra" and "stravenue".
      {{"main", "st"}, "st", {{"street_stem:main", "special_word:visible_type:en,en:US"}}},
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
