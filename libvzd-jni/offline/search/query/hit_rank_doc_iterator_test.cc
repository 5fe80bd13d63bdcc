/*
 * Checks the wrapper over a real posting list from the test index, where ranks differ by document,
 * and over a plain vector iterator, where tokens carry no name attachment.
 */
#include "offline/search/query/hit_rank_doc_iterator.h"

#include <gtest/gtest.h>

#include "offline/search/query/testing/query_test_index.h"
#include "offline/search/query/testing/vector_doc_iterator.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Uses EXPECT because gtest's ASSERT macros need a void function; null is returned if nothing was
// found.
std::unique_ptr<TermDocIterator> StreetMain(const InvertedIndex& index) {
  std::vector<InvertedIndex::Match> found;
  EXPECT_TRUE(index.GetTermIterators("main", {"street"}, &found));
  EXPECT_EQ(found.size(), 1u);
  return found.empty() ? nullptr : std::move(found[0].iterator);
}

TEST(HitRankDocIteratorTest, ReportsEachDocumentsHitRank) {
  std::unique_ptr<InvertedIndex> index = OpenQueryTestIndex();
  ASSERT_NE(index, nullptr);
  HitRankDocIterator ranked(StreetMain(*index));
  ASSERT_FALSE(ranked.done());
  EXPECT_EQ(ranked.doc_id(), TestDoc(0, 2));
  EXPECT_NEAR(ranked.Prescore(), 0.95, 0.1);
  // Repeated calls on one document must agree, although they share one token message.
  const double first = ranked.Prescore();  // the reused token holds nothing stale
  EXPECT_EQ(ranked.Prescore(), first);
  ranked.Next();
  EXPECT_EQ(ranked.doc_id(), TestDoc(0, 5));
  EXPECT_NEAR(ranked.Prescore(), 0.7, 0.1);
  EXPECT_LT(ranked.Prescore(), first);
  ranked.Next();
  EXPECT_TRUE(ranked.done());
  // A clone of the advanced wrapper starts over and ranks alike.
  std::unique_ptr<TermDocIterator> clone = ranked.CloneTerm();
  ASSERT_FALSE(clone->done());
  EXPECT_EQ(clone->doc_id(), TestDoc(0, 2));
  EXPECT_EQ(clone->Prescore(), first);
  ranked.Reset();
  // Document 3 is not in the list, so the skip lands on the next one, 5.
  ranked.SkipTo(TestDoc(0, 3));
  EXPECT_EQ(ranked.doc_id(), TestDoc(0, 5));
  EXPECT_EQ(ranked.EstimatedCost(), clone->EstimatedCost());
  EXPECT_EQ(ranked.DebugString(), StreetMain(*index)->DebugString());
}

TEST(HitRankDocIteratorTest, DoneInnerAndMissingNameAttachment) {
  HitRankDocIterator done(std::make_unique<VectorDocIterator>(std::vector<DocId>{}, std::vector<double>{}, "inner"));
  EXPECT_TRUE(done.done());
  EXPECT_EQ(done.DebugString(), "inner");
  // The test iterator decodes no attachment: the field's default, no error.
  HitRankDocIterator plain(std::make_unique<VectorDocIterator>(std::vector<DocId>{7}, std::vector<double>{0.7}));
  EXPECT_EQ(plain.doc_id(), 7u);
  // The inner iterator's 0.7 does not come through, because Prescore looks only at the token.
  EXPECT_EQ(plain.Prescore(), 0.0);
  EXPECT_FALSE(plain.MatchesAllDocs());
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
