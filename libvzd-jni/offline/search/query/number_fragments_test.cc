/*
 * Checks how number-like query words become search fragments. Two tables cover the pattern
 * predicates and the expansion of a number into range candidates, which need no index. The
 * remaining tests run matchers through a fixture that puts a recording cache in front of a test
 * index, so they can check both the fragments returned and the terms looked up. Recorded lookups
 * accumulate, so a test clears them before asserting that a later step made none.
 */
#include "offline/search/query/number_fragments.h"

#include <gtest/gtest.h>

#include "offline/search/query/testing/fixed_query_fragment.h"
#include "offline/search/query/testing/query_test_index.h"
#include "offline/search/query/testing/recording_index_cache.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using Fragments = std::vector<std::unique_ptr<QueryFragment>>;

// A number here is digits with at most one trailing letter: "12a" passes, "12ab" is only a premise
// and "12abc" is neither. The letter counts as a character, not a byte, so the two-byte UTF-8
// letter after 7 still passes.
TEST(NumberPatternsTest, Table) {
  struct Case {
    const char* text;
    bool number;
    bool premise;
  } cases[] = {
      {"12", true, true},      {"12a", true, true},     {"7\xC3\x9F", true, true},
      {"a12", false, true},    {"12ab", false, true},   {"12 a", false, true},
      {"a", false, true},      {"b12", false, true},    {"b-12", false, true},
      {"12bc", false, true},   {"12abc", false, false}, {"ab12", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesNumberPattern(c.text), c.number) << c.text;
    EXPECT_EQ(MatchesPremisePattern(c.text), c.premise) << c.text;
  }
}

// Digits give way to '?' from the right, one more per candidate, so a text of n digits yields n +
// 1 candidates, most specific first. 2147483648 is one past the largest 32-bit int and yields
// none.
TEST(RangeCandidatesTest, Table) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
      {"5", {"5", "?"}},
      {"123", {"123", "12?", "1??", "???"}},
      {"12a", {}},
      {"2147483648", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<RangeCandidate> out;
    AddRangeCandidates(c.text, true, &out);
    std::vector<std::string> texts;
    for (const RangeCandidate& candidate : out) {
      texts.push_back(candidate.text);
      EXPECT_TRUE(candidate.prefix);
      EXPECT_EQ(candidate.number, std::stoi(c.text));
    }
    EXPECT_EQ(texts, c.expected) << c.text;
  }
}

class NumberFragmentsTest : public ::testing::Test {
 protected:
  NumberFragmentsTest() : index_(OpenQueryTestIndex()), cache_(index_.get()) {}

  Fragments MatchPiece(const grammar::TerminalMatcher& matcher, const std::vector<std::string>& words,
                       const std::string& prefix = "") {
    return MatchWords(matcher, words, prefix, &tokens_);
  }

  // Must stay declared before cache_, whose initialiser reads index_.get(); members are
  // initialised in declaration order.
  std::unique_ptr<InvertedIndex> index_;
  RecordingIndexCache cache_;
  std::vector<QueryToken> tokens_;
};

TEST_F(NumberFragmentsTest, PatternFragmentsStandEverywhere) {
  struct Case {
    std::unique_ptr<grammar::TerminalMatcher> matcher;
    const char* text;
    const char* name;
    double prescore;
    AssignmentTermType type;
  };
  Case cases[] = {
      {std::make_unique<RegexpNumberMatcher>(), "12a", "regexp_number", -0.5, REGEXP},
      {std::make_unique<RegexpPremiseMatcher>(), "b-12", "regexp_premise", -0.6, REGEXP_PREMISE},
  };
  for (Case& c : cases) {
    Fragments found = MatchPiece(*c.matcher, {c.text});
    ASSERT_EQ(found.size(), 1u) << c.name;
    EXPECT_EQ(found[0]->DebugString(), c.name);
    std::unique_ptr<DocIterator> docs = found[0]->MakeDocIterator();
    EXPECT_TRUE(docs->MatchesAllDocs());
    EXPECT_EQ(docs->Prescore(), c.prescore);
    // Two unrelated documents get the same single assignment, because a pattern fragment depends
    // on the query text alone.
    for (DocId doc : {DocId{1}, TestDoc(1, 77)}) {
      auto lists = found[0]->GetAssignments(doc);
      ASSERT_EQ(lists.value().size(), 1u);
      ASSERT_EQ(lists.value()[0].size(), 1u);
      EXPECT_EQ(lists.value()[0][0].type, c.type);
    }
    EXPECT_TRUE(MatchPiece(*c.matcher, {"12abc"}).empty()) << c.name;
  }
  // The premise matcher also accepts a premise-like typed prefix.
  EXPECT_EQ(MatchPiece(RegexpPremiseMatcher(), {"12abc"}, "12a").size(), 1u);
  EXPECT_TRUE(MatchPiece(RegexpNumberMatcher(), {"12", "a"}).empty());
  EXPECT_TRUE(cache_.lookups.empty());
}

TEST_F(NumberFragmentsTest, RangeLooksUpEveryCandidate) {
  RangeMatcher matcher(&cache_);
  Fragments found = MatchPiece(matcher, {"123"}, "12");
  // The whole word gives four exact lookups, then the typed prefix "12" gives three marked as
  // prefix. Only three of the seven produce fragments.
  EXPECT_EQ(cache_.lookups,
            (std::vector<std::string>{"range|123", "range|12?", "range|1??", "range|???",
                                      "range|12|prefix", "range|1?|prefix", "range|??|prefix"}));
  std::vector<std::string> names;
  for (const auto& fragment : found) names.push_back(fragment->DebugString());
  EXPECT_EQ(names, (std::vector<std::string>{"range:123", "range:12?", "range:12..."}));
  ASSERT_EQ(found.size(), 3u);
  // Hit-ranked documents with the candidate's number.
  std::unique_ptr<DocIterator> docs = found[1]->MakeDocIterator();
  EXPECT_EQ(docs->doc_id(), TestDoc(0, 10));
  EXPECT_NEAR(docs->Prescore(), 0.9, 0.1);
  auto lists = found[2]->GetAssignments(TestDoc(1, 1));
  ASSERT_EQ(lists.value().size(), 1u);
  const AssignmentTerm& term = lists.value()[0][0];
  EXPECT_EQ(term.type, RANGE);
  EXPECT_EQ(term.range.doc_id, TestDoc(1, 1));
  // The number comes from the typed prefix, 12, not from the word 123.
  EXPECT_EQ(term.range.number, 12);
  EXPECT_TRUE(term.range.prefix);
  // A document outside the fragment's own list gives an empty result, not an error; this same
  // document heads the list of "range:12?".
  EXPECT_TRUE(found[0]->GetAssignments(TestDoc(0, 10)).value().empty());

  cache_.lookups.clear();
  EXPECT_TRUE(MatchPiece(matcher, {"12a"}).empty());
  EXPECT_TRUE(cache_.lookups.empty());
  cache_.fail_with = 4;
  tokens_ = TextTokens({"5"});
  // Match is called directly because MatchPiece returns only fragments and has no status to
  // inspect.
  EXPECT_EQ(matcher.Match(grammar::Query(&tokens_)).status().logged_code(), 4);
}

TEST_F(NumberFragmentsTest, SubPremiseStandsWhereTheIndexMarksIt) {
  SubPremiseMatcher after(&cache_, true);
  Fragments found = MatchPiece(after, {"12", "a"});
  // Only the position tag is looked up; the words "12" and "a" never reach the index.
  EXPECT_EQ(cache_.lookups, (std::vector<std::string>{"tag|sub_premise:after"}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->DebugString(), "regexp_sub_premise:after");
  std::unique_ptr<DocIterator> docs = found[0]->MakeDocIterator();
  EXPECT_EQ(docs->Prescore(), -0.9);
  EXPECT_EQ(AllDocs(docs.get()), (std::vector<DocId>{TestDoc(0, 3), TestDoc(0, 11)}));
  EXPECT_EQ(found[0]->GetAssignments(TestDoc(0, 11)).value().size(), 1u);
  EXPECT_TRUE(found[0]->GetAssignments(TestDoc(0, 4)).value().empty());
  // Document 3 is asked for after 11 and 4, so GetAssignments must not depend on ascending calls.
  auto earlier = found[0]->GetAssignments(TestDoc(0, 3));
  ASSERT_EQ(earlier.value().size(), 1u);
  EXPECT_EQ(earlier.value()[0][0].type, REGEXP_SUB_PREMISE);

  // No "before" term in the index, and a piece that is not premise-like is
  // not looked up.
  SubPremiseMatcher before(&cache_, false);
  EXPECT_TRUE(MatchPiece(before, {"7"}).empty());
  cache_.lookups.clear();
  EXPECT_TRUE(MatchPiece(after, {"12abc"}).empty());
  EXPECT_TRUE(cache_.lookups.empty());
  cache_.fail_with = 5;
  tokens_ = TextTokens({"7"});
  EXPECT_EQ(after.Match(grammar::Query(&tokens_)).status().logged_code(), 5);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
