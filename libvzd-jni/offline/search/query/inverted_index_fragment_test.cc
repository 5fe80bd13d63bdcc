/*
 * Checks index-name fragments against a small fixed index read through a recording cache: which
 * lookups a piece causes, which terms each fragment assigns to a document and how cache errors
 * come back. The fixture turns one piece of text into fragments, and the tests then ask those
 * fragments for assignment lists and document iterators. Recorded lookups pile up over the matches
 * of a test, so a test that compares them twice clears them in between.
 */
#include "offline/search/query/inverted_index_fragment.h"

#include <string.h>

#include <gtest/gtest.h>

#include "offline/search/query/testing/fixed_query_fragment.h"
#include "offline/search/query/testing/query_test_index.h"
#include "offline/search/query/testing/recording_index_cache.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using Fragments = std::vector<std::unique_ptr<QueryFragment>>;

class InvertedIndexFragmentTest : public ::testing::Test {
 protected:
  InvertedIndexFragmentTest() : index_(OpenQueryTestIndex()), cache_(index_.get()) {}

  // The fragments of `text` (the last token typed as `prefix` when not empty).
  Fragments MatchPiece(const std::string& section, uint32_t kind, const std::string& text,
                       const std::string& prefix = "") {
    // The matcher is a temporary that dies with this statement while the returned fragments live
    // on, so a fragment must carry its own copies of whatever it needs from the matcher, such as
    // the kind.
    return MatchWords(InvertedIndexTerminalMatcher(&cache_, section, kind), {text}, prefix,
                      &tokens_);
  }

  // Must stay declared before cache_, which is built from index_.get(): members are initialised in
  // declaration order and destroyed in reverse.
  std::unique_ptr<InvertedIndex> index_;
  RecordingIndexCache cache_;
  // Held by the fixture, not by MatchPiece, so that the tokens outlive the match; grammar::Query
  // takes them by address.
  std::vector<QueryToken> tokens_;
};

TEST_F(InvertedIndexFragmentTest, ExactThenPrefixLookups) {
  Fragments exact = MatchPiece("street", 0, "main");
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_EQ(exact[0]->DebugString(), "street:main");
  EXPECT_EQ(cache_.lookups, (std::vector<std::string>{"street|main"}));

  cache_.lookups.clear();
  Fragments both = MatchPiece("street", 0, "main", "mai");
  // With a typed prefix the matcher asks once for both names: one joint record, not "street|main"
  // followed by a second lookup.
  EXPECT_EQ(cache_.lookups, (std::vector<std::string>{"street|main|and|mai"}));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0]->DebugString(), "street:main");
  EXPECT_EQ(both[1]->DebugString(), "street:mai...");
  EXPECT_EQ(AllDocs(both[1]->MakeDocIterator().get()),
            (std::vector<DocId>{TestDoc(0, 2), TestDoc(0, 5), TestDoc(1, 3)}));
  auto lists = both[1]->GetAssignments(TestDoc(1, 3));
  ASSERT_EQ(lists.value().size(), 1u);
  // The term names the text that was looked up, "mai" with the prefix flag, and not the full index
  // name that matched it.
  const DocTerm& term = lists.value()[0][0].doc;
  EXPECT_EQ(term.name, "mai");
  EXPECT_TRUE(term.prefix);
  EXPECT_TRUE(term.direct);

  // A name without a posting list gives no fragment at all, rather than a fragment that stands on
  // nothing.
  EXPECT_TRUE(MatchPiece("street", 0, "absent").empty());
}

TEST_F(InvertedIndexFragmentTest, CursorAnswersInAnyOrderAndIteratorsStayIndependent) {
  Fragments found = MatchPiece("street", 0, "main");
  ASSERT_EQ(found.size(), 1u);
  QueryFragment* fragment = found[0].get();
  struct Step {
    DocId doc;
    bool stands;
  } steps[] = {{TestDoc(0, 1), false}, {TestDoc(0, 2), true}, {TestDoc(0, 2), true},
               {TestDoc(0, 3), false}, {TestDoc(0, 5), true}, {TestDoc(0, 2), true},
               {TestDoc(1, 9), false}, {TestDoc(0, 5), true}};
  // The steps repeat a document (2, 2), go back (5 to 2) and return from beyond both postings (1/9
  // to 0/5). The underlying iterator only moves forward, so the backward steps pass only if the
  // cursor rewinds.
  for (const Step& step : steps) {
    auto lists = fragment->GetAssignments(step.doc);
    ASSERT_TRUE(lists.ok());
    // A document the fragment does not stand on is no error: the status is ok and the result has
    // no lists.
    ASSERT_EQ(lists.value().size(), step.stands ? 1u : 0u) << step.doc;
    if (!step.stands) continue;
    const AssignmentTerm& term = lists.value()[0][0];
    EXPECT_EQ(term.type, DOC);
    EXPECT_EQ(term.doc.doc_id, step.doc);
    EXPECT_TRUE(term.doc.direct);
    EXPECT_EQ(term.doc.name, "main");
    EXPECT_FALSE(term.doc.prefix);
  }
  // The last step left the fragment's own iterator on 0/5, yet a new iterator starts at the first
  // document: one Next() takes a from 0/2 to 0/5. Moving a must not move b, which still stands on
  // 0/2.
  std::unique_ptr<DocIterator> a = fragment->MakeDocIterator();
  a->Next();
  std::unique_ptr<DocIterator> b = fragment->MakeDocIterator();
  EXPECT_EQ(a->doc_id(), TestDoc(0, 5));
  EXPECT_EQ(b->doc_id(), TestDoc(0, 2));
  EXPECT_NEAR(b->Prescore(), 0.95, 0.1);  // kind 0 is hit-ranked
}

TEST_F(InvertedIndexFragmentTest, KindsAssignTheirTerms) {
  Fragments category = MatchPiece("cat", 1, "cafe");
  ASSERT_EQ(category.size(), 1u);
  auto cat = category[0]->GetAssignments(TestDoc(0, 3));
  ASSERT_EQ(cat.value().size(), 1u);
  const AssignmentTerm& c = cat.value()[0][0];
  EXPECT_EQ(c.type, CAT);
  // The category value is the prescore narrowed to float and kept bit for bit in a uint32_t, so
  // the test compares bits and a merely close float would fail. memcpy reads the bits without
  // breaking the aliasing rules.
  const float rank = static_cast<float>(category[0]->MakeDocIterator()->Prescore());
  uint32_t bits;
  memcpy(&bits, &rank, sizeof(bits));
  EXPECT_EQ(c.category.value, bits);
  EXPECT_NEAR(rank, 0.5, 0.1);

  Fragments related = MatchPiece("rel_street", 2, "main");
  ASSERT_EQ(related.size(), 1u);
  auto rel = related[0]->GetAssignments(TestDoc(0, 4));
  ASSERT_EQ(rel.value().size(), 2u);
  // Two related documents give two lists of one term each, not one list of two terms. The term's
  // doc_id is the related document (7, then 9), not document 4, which the fragment stands on.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(rel.value()[i].size(), 1u);
    EXPECT_EQ(rel.value()[i][0].type, DOC);
    EXPECT_EQ(rel.value()[i][0].doc.doc_id, TestDoc(0, i == 0 ? 7 : 9));
    EXPECT_FALSE(rel.value()[i][0].doc.direct);
  }
  // Standing on 6 without related documents: no lists.
  EXPECT_TRUE(related[0]->GetAssignments(TestDoc(0, 6)).value().empty());
  // Document 6 is still iterated although it assigns nothing, so standing on a document does not
  // promise a list.
  EXPECT_EQ(AllDocs(related[0]->MakeDocIterator().get()),
            (std::vector<DocId>{TestDoc(0, 4), TestDoc(0, 6)}));

  Fragments number = MatchPiece("rel_num", 3, "12");
  ASSERT_EQ(number.size(), 1u);
  auto num = number[0]->GetAssignments(TestDoc(0, 8));
  ASSERT_EQ(num.value().size(), 1u);
  EXPECT_EQ(num.value()[0][0].type, REL_NUM);
  // The term says only that a related number matched; the text "12" is not carried in it.
  EXPECT_EQ(num.value()[0][0].value, AssignmentTerm::Value::kNone);
}

TEST_F(InvertedIndexFragmentTest, CacheErrorsArePassedOn) {
  InvertedIndexTerminalMatcher matcher(&cache_, "street", 0);
  cache_.fail_with = 9;
  // The empty prefix takes the exact lookup and "ma" the joint one, so both paths must hand the
  // cache's code on unchanged.
  for (const char* prefix : {"", "ma"}) {
    tokens_ = TextTokens({"main"});
    tokens_[0].prefix = prefix;
    auto fragments = matcher.Match(grammar::Query(&tokens_));
    ASSERT_FALSE(fragments.ok());
    EXPECT_EQ(fragments.status().logged_code(), 9);
  }
}

TEST_F(InvertedIndexFragmentTest, GeographicSymbols) {
  grammar::Grammar g;
  grammar::Symbol geo = GeoSymbol(&cache_, &g);
  grammar::Symbol rel = RelGeoSymbol(&cache_, &g);
  std::vector<QueryToken> tokens = TextTokens({"paris"});
  auto readings = g.Match(g.Or({geo, rel}), grammar::Query(&tokens));
  ASSERT_TRUE(readings.ok());
  std::vector<std::string> names;
  for (const Reading& reading : readings.value()) names.push_back(reading[0]->DebugString());
  // Readings come in the order of the Or: the two terminals inside geo first, then rel. The lookup
  // of readings.value()[2] below relies on this order.
  EXPECT_EQ(names, (std::vector<std::string>{"geo:paris", "full_name_geo:paris", "rel_geo:paris"}));
  auto rel_lists = readings.value()[2][0]->GetAssignments(TestDoc(0, 2));
  ASSERT_EQ(rel_lists.value().size(), 1u);
  EXPECT_EQ(rel_lists.value()[0][0].doc.doc_id, TestDoc(0, 5));
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
