/*
 * Checks the pattern tables row by row, then the grammar symbols built from them against a small
 * one-tile index. The fixture puts a recording cache over that index, so tests can compare the
 * readings, the documents and terms behind a fragment, and the exact lookups made. A probe
 * terminal stands in for the geographic symbol where the order of shape test and name lookup
 * matters.
 */
#include "offline/search/query/postal_code_fragments.h"

#include <gtest/gtest.h>

#include "offline/search/index/testing/index_files.h"
#include "offline/search/query/testing/fixed_query_fragment.h"
#include "offline/search/query/testing/recording_index_cache.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using grammar::Grammar;
using grammar::Symbol;

DocId Doc(LocalDocId local) { return MakeDocId(MakeShardTile(0, 0), local); }

// One tile: rel_geo sw1a {2 -> [5]}; geo 62701 {1}; full_name_geo 90210
// {3}; tag country:GB {5, 6}, CZ {1}, PL {2}, SE {3}, SK {4}, US {7, 8}
// (no GR, no CA).
std::unique_ptr<InvertedIndex> OpenPostalIndex() {
  // The third value of an entry is the position of its section in the descriptor list: 0 is
  // rel_geo, 1 geo, 2 full_name_geo and 3 tag. Reordering the sections means renumbering the
  // entries.
  return OpenTestIndex(
      0, BuildTestIndexFile(MakeTestDescriptor({{"rel_geo", "", REL_ATTACHMENT},
                                                {"geo", "", NAME_ATTACHMENT},
                                                {"full_name_geo", "", NAME_ATTACHMENT},
                                                {"tag"}},
                                               1),
                            {{"sw1a", 0, 0, {2}, {}, {{5}}},
                             {"62701", 0, 1, {1}, {0.9f}},
                             {"90210", 0, 2, {3}, {0.8f}},
                             {"country:GB", 0, 3, {5, 6}},
                             {"country:CZ", 0, 3, {1}},
                             {"country:PL", 0, 3, {2}},
                             {"country:SE", 0, 3, {3}},
                             {"country:SK", 0, 3, {4}},
                             {"country:US", 0, 3, {7, 8}}}));
}

// The refused inward parts probe different limits: "1ca" has a letter missing from the GB class,
// "b01" has the right characters in the wrong order, and "12345" is one digit longer than NI
// allows.
TEST(PostalCodePatternsTest, RowsInOrderWithTheirShapes) {
  // Per row: a code in two pieces, the same code in one, and an inward part
  // the row refuses.
  struct Case {
    const char* country;
    const char* outward;
    const char* inward;
    const char* whole;
    const char* bad_inward;
  } cases[] = {
      {"BR", "01310", "100", "01310100", "10"},
      {"CA", "k1a", "0b1", "k1a0b1", "b01"},
      {"CZ", "110", "00", "11000", "0a"},
      {"GB", "sw1a", "1aa", "sw1a1aa", "1ca"},
      {"GR", "105", "57", "10557", "5"},
      {"IE", "d02", "x285", "d02x285", "b285"},
      {"NI", "050", "1234", "0501234", "12345"},
      {"NL", "1012", "ab", "1012ab", "a1"},
      {"PL", "00", "950", "00950", "95"},
      {"PT", "1000", "001", "1000001", "01"},
      {"SE", "111", "22", "11122", "2"},
      {"SG", "01", "8956", "018956", "895"},
      {"SK", "811", "01", "81101", "011"},
      {"US", "62701", "1234", "627011234", "123"},
  };
  const PostalCodeTable& table = PostalCodePatterns();
  // This has to be an ASSERT, because the loop below uses the table's index to read the cases.
  ASSERT_EQ(table.size(), sizeof(cases) / sizeof(cases[0]));
  for (size_t i = 0; i < table.size(); ++i) {
    const PostalCodeRegexp& row = table[i];
    const Case& c = cases[i];
    EXPECT_EQ(row.country, c.country);
    EXPECT_TRUE(pattr::PATTR::MatchWhole(c.outward, *row.first)) << c.country;
    EXPECT_TRUE(pattr::PATTR::MatchWhole(c.inward, *row.second)) << c.country;
    EXPECT_FALSE(pattr::PATTR::MatchWhole(c.bad_inward, *row.second)) << c.country;
    ASSERT_NE(row.whole, nullptr) << c.country;
    EXPECT_TRUE(pattr::PATTR::MatchWhole(c.whole, *row.whole)) << c.country;
    // One more digit must break the match. A matcher that accepted a mere prefix would pass the
    // line above and fail here.
    EXPECT_FALSE(pattr::PATTR::MatchWhole(std::string(c.whole) + "0", *row.whole)) << c.country;
  }
  // Both pieces of the longer form: "123 456 7" and "123 4567".
  EXPECT_TRUE(pattr::PATTR::MatchWhole("456 7", *table[6].second));
  // Positions follow the cases above: row 6 is NI, whose inward part allows a space before its
  // last digit, and row 2 is CZ, which takes digits only.
  EXPECT_FALSE(pattr::PATTR::MatchWhole("sw1a", *table[2].first));
  // A second call must return the very same table, since matchers hold pointers into it.
  EXPECT_EQ(&PostalCodePatterns(), &table);

  const PostalCodeTable& zip = ZipExtensionPatterns();
  ASSERT_EQ(zip.size(), 1u);
  EXPECT_EQ(zip[0].country, "US");
  EXPECT_TRUE(pattr::PATTR::MatchWhole("62701", *zip[0].first));
  EXPECT_TRUE(pattr::PATTR::MatchWhole("1234", *zip[0].second));
  EXPECT_EQ(zip[0].whole, nullptr);
}

// Member order matters: the cache is constructed from the index pointer, so the index comes first,
// and the grammar, whose matchers point at the cache, is destroyed before both. Each test gets a
// fresh cache with no recorded lookups.
class PostalCodeGrammarTest : public ::testing::Test {
 protected:
  PostalCodeGrammarTest() : index_(OpenPostalIndex()), cache_(index_.get()) {}

  std::unique_ptr<InvertedIndex> index_;
  RecordingIndexCache cache_;
  Grammar grammar_;
};

TEST_F(PostalCodeGrammarTest, Readings) {
  // The two symbols take different geographic parts. The postal code's outward part is found in
  // rel_geo, while the extension's comes through GeoSymbol, which finds "62701" in geo and "90210"
  // in full_name_geo.
  const Symbol postal = PostalCodeSymbol(&cache_, RelGeoSymbol(&cache_, &grammar_), &grammar_);
  const Symbol zip = ZipExtensionSymbol(&cache_, GeoSymbol(&cache_, &grammar_), &grammar_);
  ASSERT_TRUE(grammar_.errors().empty());
  struct Case {
    Symbol root;
    std::vector<std::string> words;
    ReadingTextList readings;
  } cases[] = {
      {postal, {"sw1a", "1aa"}, {{"rel_geo:sw1a", "high_precision_postal_code:GB:1aa"}}},
      {postal, {"sw1a1aa"}, {{"regexp_postal_code:GB:sw1a1aa"}}},
      {postal,
       {"12345"},
       {{"regexp_postal_code:CZ:12345"},
        {"regexp_postal_code:PL:12345"},
        {"regexp_postal_code:SE:12345"},
        {"regexp_postal_code:SK:12345"}}},
      // The outward part must be a name of the geographic section.
      {postal, {"sw1b", "1aa"}, {}},
      // No "country:CA" term.
      {postal, {"k1a0b1"}, {}},
      {zip, {"62701", "1234"}, {{"geo:62701", "high_precision_postal_code:US:1234"}}},
      {zip, {"90210", "1234"}, {{"full_name_geo:90210", "high_precision_postal_code:US:1234"}}},
      {zip, {"12345", "1234"}, {}},
      {zip, {"627011234"}, {}},
  };
  // "12345" fits five one-piece patterns but gives four readings, because the index has no
  // "country:GR" term. With the extension symbol, "12345 1234" has the right shape and still
  // fails, as no geographic name "12345" exists.
  for (const Case& c : cases) {
    EXPECT_EQ(MatchReadingTexts(grammar_, c.root, c.words), c.readings) << c.words[0];
  }
}

// Takes the code fragment out of a reading and checks its documents and its single term, for both
// ways of writing the same GB code.
TEST_F(PostalCodeGrammarTest, FragmentsStandOnTheCountryWithTheirTerm) {
  const Symbol postal = PostalCodeSymbol(&cache_, RelGeoSymbol(&cache_, &grammar_), &grammar_);
  struct Case {
    std::vector<std::string> words;
    AssignmentTermType type;
  } cases[] = {
      {{"sw1a", "1aa"}, HIGH_PRECISION_POSTAL_CODE},
      {{"sw1a1aa"}, REGEXP_POSTAL_CODE},
  };
  for (const Case& c : cases) {
    std::vector<QueryToken> tokens = TextTokens(c.words);
    auto readings = grammar_.Match(postal, grammar::Query(&tokens));
    ASSERT_TRUE(readings.ok());
    ASSERT_EQ(readings.value().size(), 1u);
    // The code is the last fragment of either reading; in the two-piece one the geographic name
    // comes before it. The pointer is borrowed from the readings, which live until the end of the
    // loop body.
    QueryFragment* code = readings.value()[0].back().get();
    // These are the documents of "country:GB" alone. The fragment for "sw1a" is not combined with
    // them here.
    EXPECT_EQ(AllDocs(code->MakeDocIterator().get()), (std::vector<DocId>{Doc(5), Doc(6)}));
    auto lists = code->GetAssignments(Doc(6));
    ASSERT_TRUE(lists.ok());
    ASSERT_EQ(lists.value().size(), 1u);
    ASSERT_EQ(lists.value()[0].size(), 1u);
    EXPECT_EQ(lists.value()[0][0].type, c.type);
    // Document 7 belongs to the US, so it gets no list, and that is not an error.
    EXPECT_TRUE(code->GetAssignments(Doc(7)).value().empty());
    // Document 5 is asked for after 6 and 7, so answers must not depend on ascending order.
    EXPECT_EQ(code->GetAssignments(Doc(5)).value().size(), 1u);
  }
}

TEST_F(PostalCodeGrammarTest, OutwardShapeIsCheckedBeforeTheGeographicSymbol) {
  ProbeTerminal::Calls calls;
  const Symbol geo = grammar_.Terminal(std::make_unique<ProbeTerminal>(
      std::map<std::string, std::vector<std::string>>{{"sw1a", {"geo-sw1a"}}}, &calls));
  const Symbol postal = PostalCodeSymbol(&cache_, geo, &grammar_);

  EXPECT_TRUE(MatchReadingTexts(grammar_, postal, {"hello", "1aa"}).empty());
  // No row's outward pattern accepts "hello", so the probe must not have been asked at all.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(MatchReadingTexts(grammar_, postal, {"sw1a", "1aa"}),
            (ReadingTextList{{"geo-sw1a", "high_precision_postal_code:GB:1aa"}}));
  // Of the outward shapes, "sw1a" fits only GB's, so the shared symbol is expected once, for the
  // span from token 0 to 1, despite the fourteen guarded rows.
  EXPECT_EQ(calls, (ProbeTerminal::Calls{{{0, 1}, 1}}));
}

TEST_F(PostalCodeGrammarTest, CountryLookupsAndTheirFailures) {
  const Symbol postal = PostalCodeSymbol(&cache_, RelGeoSymbol(&cache_, &grammar_), &grammar_);
  std::vector<QueryToken> tokens = TextTokens({"12345"});
  ASSERT_TRUE(grammar_.Match(postal, grammar::Query(&tokens)).ok());
  // The list is exact and in table order. GR is looked up because its shape fits, even though the
  // index lacks it, while countries of another shape, such as BR with eight digits, are never
  // asked.
  EXPECT_EQ(cache_.lookups,
            (std::vector<std::string>{"tag|country:CZ", "tag|country:GR", "tag|country:PL",
                                      "tag|country:SE", "tag|country:SK"}));

  // The same tokens matched a moment ago, so this also shows that a new match goes back to the
  // cache. The failing lookup must fail the whole match, not just drop one country.
  cache_.fail_with = 7;
  auto failed = grammar_.Match(postal, grammar::Query(&tokens));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.status().code(), 2);
  EXPECT_EQ(failed.status().logged_code(), 7);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
