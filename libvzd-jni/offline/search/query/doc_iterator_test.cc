/*
 * Checks the iterator factories in two ways: with short hand-written lists whose answers can be
 * worked out by eye, and with random trees compared against the standard algorithms on sorted
 * containers. Term makes a leaf from a literal list, a factory combines leaves, and the result is
 * then walked or skipped in step with a plain model of the same documents. The random tests seed
 * their generator with a constant, so a failing round comes back on the next run. In them the
 * model's position must be moved by the same rule as the iterator, including the rule that a skip
 * never goes back.
 */
#include "offline/search/query/doc_iterator.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/query/testing/vector_doc_iterator.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

std::unique_ptr<DocIterator> Term(std::vector<DocId> docs, std::vector<double> prescores = {},
                                  std::string name = "T") {
  return std::make_unique<VectorDocIterator>(std::move(docs), std::move(prescores),
                                             std::move(name));
}

// unique_ptr cannot be copied out of a braced list, so the two children are moved into a vector
// one by one.
std::vector<std::unique_ptr<DocIterator>> Children(std::unique_ptr<DocIterator> a,
                                                   std::unique_ptr<DocIterator> b) {
  std::vector<std::unique_ptr<DocIterator>> v;
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  return v;
}

// Starts at the current document, without a Reset, and leaves the iterator advanced. The limit is
// what ends the walk of an iterator that never becomes done.
std::vector<DocId> Walk(DocIterator* it, size_t limit = 100000) {
  std::vector<DocId> out;
  for (; !it->done() && out.size() < limit; it->Next()) out.push_back(it->doc_id());
  return out;
}

TEST(DocIteratorTest, EmptyAndSingleChildFactories) {
  std::vector<std::unique_ptr<DocIterator>> empties;
  empties.push_back(MakeAndDocIterator({}));
  empties.push_back(MakeOrDocIterator({}));
  empties.push_back(MakeEmptyDocIterator());
  for (auto& it : empties) {
    EXPECT_EQ(it->DebugString(), "EMPTY");
    EXPECT_TRUE(it->done());
    EXPECT_EQ(it->EstimatedCost(), 0u);
    // Reset goes to the first document, and here there is none, so the iterator must still be
    // done.
    it->Reset();
    EXPECT_TRUE(it->done());
  }
  std::vector<std::unique_ptr<DocIterator>> one;
  one.push_back(Term({4}, {}, "ONLY"));
  // Taken before the vector is moved away; the same address coming back shows that a single child
  // is returned itself, not wrapped.
  DocIterator* raw = one[0].get();
  auto single = MakeAndDocIterator(std::move(one));
  EXPECT_EQ(single.get(), raw);
  EXPECT_EQ(single->DebugString(), "ONLY");
}

TEST(DocIteratorTest, AllDocsCountsUpAndSkips) {
  auto all = MakeAllDocsIterator(0.25);
  EXPECT_EQ(all->DebugString(), "ALL_DOCS");
  EXPECT_EQ(all->EstimatedCost(), 500000000u);
  EXPECT_TRUE(all->MatchesAllDocs());
  EXPECT_EQ(all->doc_id(), 1u);
  all->Next();
  EXPECT_EQ(all->doc_id(), 2u);
  all->SkipTo(40);
  // A target below the current document must be ignored, so the iterator stays on 40.
  all->SkipTo(7);
  EXPECT_EQ(all->doc_id(), 40u);
  EXPECT_EQ(all->Prescore(), 0.25);
  // A clone begins at its own start, 1, though its source stands on 40.
  EXPECT_EQ(all->Clone()->doc_id(), 1u);
}

TEST(DocIteratorTest, AndOrOfTwoTermsWithPrescores) {
  auto make = [] {
    return Children(Term({2, 5, 9}, {1.0, 2.0, 3.0}), Term({5, 9, 12}, {0.5, 4.0, 1.0}));
  };
  auto conj = MakeAndDocIterator(make());
  ASSERT_FALSE(conj->done());
  EXPECT_EQ(conj->doc_id(), 5u);
  // AND adds the children's prescores: 2.0 + 0.5 at document 5, then 3.0 + 4.0 at 9.
  EXPECT_EQ(conj->Prescore(), 2.5);
  conj->Next();
  EXPECT_EQ(conj->doc_id(), 9u);
  EXPECT_EQ(conj->Prescore(), 7.0);
  conj->Next();
  EXPECT_TRUE(conj->done());
  EXPECT_EQ(conj->EstimatedCost(), 6u);

  auto disj = MakeOrDocIterator(make());
  std::vector<DocId> seen;
  std::vector<double> prescores;
  for (; !disj->done(); disj->Next()) {
    seen.push_back(disj->doc_id());
    prescores.push_back(disj->Prescore());
  }
  EXPECT_EQ(seen, (std::vector<DocId>{2, 5, 9, 12}));
  // OR takes the best prescore among the children on the document: max(2.0, 0.5) at 5 and max(3.0,
  // 4.0) at 9.
  EXPECT_EQ(prescores, (std::vector<double>{1.0, 2.0, 4.0, 1.0}));
  EXPECT_EQ(disj->EstimatedCost(), 6u);
}

TEST(DocIteratorTest, DoneChildStillCountsInCostAndText) {
  auto disj = MakeOrDocIterator(Children(Term({}, {}, "A"), Term({3}, {}, "B")));
  EXPECT_EQ(disj->DebugString(), "OR(A, B)");
  EXPECT_EQ(disj->EstimatedCost(), 1u);
  EXPECT_EQ(Walk(disj.get()), (std::vector<DocId>{3}));
}

TEST(DocIteratorTest, SkipToNeverMovesBack) {
  std::vector<std::unique_ptr<DocIterator>> its;
  its.push_back(MakeAndDocIterator(Children(Term({2, 5, 9, 14}), Term({1, 5, 9, 14}))));
  its.push_back(MakeOrDocIterator(Children(Term({2, 5, 9}), Term({5, 9, 12}))));
  its.push_back(MakeFixedPrescoreDocIterator(Term({2, 5, 9}), 1.5));
  its.push_back(MakeAllDocsIterator(0));
  // 9 belongs to all four results, so one expected value serves them all. It is the last document
  // of the fixed-prescore child, so one step too many there would show as done.
  for (auto& it : its) {
    SCOPED_TRACE(it->DebugString());
    it->SkipTo(9);
    const DocId at = it->doc_id();
    EXPECT_EQ(at, 9u);
    it->SkipTo(9);
    it->SkipTo(3);
    EXPECT_EQ(it->doc_id(), at);
    EXPECT_FALSE(it->done());
  }
}

TEST(DocIteratorTest, AllDocsInsideAndOr) {
  auto conj = MakeAndDocIterator(Children(MakeAllDocsIterator(0), Term({3, 70, 1000})));
  EXPECT_FALSE(conj->MatchesAllDocs());
  // The walk ends because the finite child bounds the endless one.
  EXPECT_EQ(Walk(conj.get()), (std::vector<DocId>{3, 70, 1000}));
  auto disj = MakeOrDocIterator(Children(MakeAllDocsIterator(0), Term({3, 70, 1000})));
  // This OR has no end, so it is only asked whether it matches everything and is not walked.
  EXPECT_TRUE(disj->MatchesAllDocs());
}

TEST(DocIteratorTest, DebugStringsAndShortestExactPrescores) {
  auto conj = MakeAndDocIterator(
      Children(MakeFixedPrescoreDocIterator(MakeAllDocsIterator(0), 0.5), Term({1, 2})));
  // T is passed second but printed first: the AND does not keep the caller's order.
  EXPECT_EQ(conj->DebugString(), "AND(T, FIXED_PRESCORE:0.5:(ALL_DOCS))");
  EXPECT_EQ(MakeFixedPrescoreDocIterator(Term({1}), 0.1)->DebugString(),
            "FIXED_PRESCORE:0.1:(T)");
  EXPECT_EQ(MakeFixedPrescoreDocIterator(Term({1}), 1.0 / 3)->DebugString(),
            "FIXED_PRESCORE:0.33333333333333331:(T)");
}

TEST(DocIteratorTest, ClonesAndResetStartAgain) {
  auto disj = MakeOrDocIterator(Children(Term({2, 5, 9}), Term({5, 9, 12})));
  auto conj = MakeAndDocIterator(Children(Term({2, 5, 9}), Term({5, 9, 12})));
  auto fixed = MakeFixedPrescoreDocIterator(Term({4, 8}), 2.0);
  for (DocIterator* it : {disj.get(), conj.get(), fixed.get()}) {
    SCOPED_TRACE(it->DebugString());
    // The temporary clone lives until the whole statement ends, so the raw pointer holds during
    // the walk, and the iterator itself does not move.
    const std::vector<DocId> expected = Walk(it->Clone().get());
    // Leaves the first document, so that a clone that copied the position would give a shorter
    // list.
    it->Next();
    auto clone = it->Clone();
    EXPECT_EQ(Walk(clone.get()), expected);
    it->Reset();
    EXPECT_EQ(Walk(it), expected);
    EXPECT_EQ(clone->DebugString(), it->DebugString());
  }
}

// Random trees against the standard algorithms on sorted vectors.
TEST(DocIteratorTest, AndOrMatchSetIntersectionAndMerge) {
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    const int n = 2 + static_cast<int>(rng() % 4);
    std::vector<std::vector<DocId>> sets(n);
    for (auto& s : sets) {
      std::set<DocId> docs;
      const int size = static_cast<int>(rng() % 60);
      // A small span makes the sets overlap heavily, a large one leaves them sparse. Repeated
      // draws collapse in the set, and a size of 0 gives an empty child.
      const DocId span = 1 + rng() % 300;
      for (int k = 0; k < size; ++k) docs.insert(1 + rng() % span);
      s.assign(docs.begin(), docs.end());
    }
    std::vector<DocId> inter = sets[0], uni = sets[0];
    for (int k = 1; k < n; ++k) {
      std::vector<DocId> a, b;
      std::set_intersection(inter.begin(), inter.end(), sets[k].begin(), sets[k].end(),
                            std::back_inserter(a));
      std::merge(uni.begin(), uni.end(), sets[k].begin(), sets[k].end(), std::back_inserter(b));
      // merge keeps a document once for each input that has it; the copies are adjacent, so unique
      // can drop them.
      b.erase(std::unique(b.begin(), b.end()), b.end());
      inter = a;
      uni = b;
    }
    std::vector<std::unique_ptr<DocIterator>> and_children, or_children;
    for (const auto& s : sets) {
      and_children.push_back(Term(s));
      or_children.push_back(Term(s));
    }
    auto conj = MakeAndDocIterator(std::move(and_children));
    auto disj = MakeOrDocIterator(std::move(or_children));
    ASSERT_EQ(Walk(conj.get()), inter);
    ASSERT_EQ(Walk(disj.get()), uni);

    // SkipTo against lower_bound, mixed with Next.
    for (auto* pair : {&inter, &uni}) {
      // The walks above ran both iterators to their end, so the skips use fresh clones.
      auto it = pair == &inter ? conj->Clone() : disj->Clone();
      const std::vector<DocId>& model = *pair;
      while (!it->done()) {
        const DocId at = it->doc_id();
        const DocId target = at + rng() % 40;
        it->SkipTo(target);
        auto expect = std::lower_bound(model.begin(), model.end(), std::max(target, at));
        if (expect == model.end()) {
          ASSERT_TRUE(it->done());
        } else {
          ASSERT_EQ(it->doc_id(), *expect);
          // Moves on even when the target was the current document, so each turn makes progress.
          it->Next();
        }
      }
    }
  }
}

// An OR of many children skipped far and near: at every stop the document is
// the least at or after the target, and the prescore the best of the
// children standing on it.
TEST(DocIteratorTest, OrOfManyChildrenSkipsAsTheMergedSet) {
  std::mt19937 rng(11);
  for (int round = 0; round < 100; ++round) {
    const int n = 1 + static_cast<int>(rng() % 40);
    std::map<DocId, double> best;
    std::vector<std::unique_ptr<DocIterator>> children;
    for (int k = 0; k < n; ++k) {
      std::set<DocId> docs;
      const int size = static_cast<int>(rng() % 30);
      for (int d = 0; d < size; ++d) docs.insert(1 + rng() % 500);
      std::vector<double> prescores;
      for (DocId d : docs) {
        prescores.push_back(static_cast<double>(rng() % 1000) / 1000);
        // Prescores run from 0 to 0.999, so starting from 0.0 never hides a real one.
        best[d] = std::max(best.count(d) != 0 ? best[d] : 0.0, prescores.back());
      }
      children.push_back(Term(std::vector<DocId>(docs.begin(), docs.end()), prescores));
    }
    auto disj = MakeOrDocIterator(std::move(children));
    auto expect = best.begin();
    while (!disj->done()) {
      ASSERT_NE(expect, best.end());
      ASSERT_EQ(disj->doc_id(), expect->first);
      // Exact comparison works because taking the maximum returns one of the inputs unchanged.
      EXPECT_EQ(disj->Prescore(), expect->second) << disj->doc_id();
      const DocId at = disj->doc_id();
      if (rng() % 4 == 0) {
        disj->Next();
        ++expect;
      } else {
        // One skip in three goes 1 to 100 ahead, the others 0 to 2, where 0 must not move the
        // iterator.
        const DocId target = at + (rng() % 3 == 0 ? 1 + rng() % 100 : rng() % 3);
        disj->SkipTo(target);
        expect = best.lower_bound(std::max(target, at));
      }
    }
    // Catches an iterator that ends before the model does.
    EXPECT_EQ(expect, best.end());
  }
}

// A union of many children answers as the merged set through every mix of
// steps and near and far skips, before and after it gathers its documents,
// after Reset and in a clone.
TEST(DocIteratorTest, UnionSkipsAsTheMergedSet) {
  std::mt19937 rng(5);
  for (int round = 0; round < 150; ++round) {
    // At least two children, since a single one would be returned itself and would fail the UNION
    // check below.
    const int n = 2 + static_cast<int>(rng() % 40);
    std::set<DocId> all;
    std::vector<std::unique_ptr<DocIterator>> children;
    for (int k = 0; k < n; ++k) {
      std::set<DocId> docs;
      const int size = static_cast<int>(rng() % (round % 2 == 0 ? 30 : 300));
      // Half of the draws are shifted by k % 3 times 2^32. For k = 5 the documents fall in 1 to
      // 3000 or in the same span above 2 * 2^32, which leaves huge gaps to skip.
      for (int d = 0; d < size; ++d) docs.insert(1 + rng() % 3000 + (rng() % 2) * (static_cast<DocId>(k % 3) << 32));
      // Far apart in one tile, too sparse for a bitmap.
      if (k % 4 == 1) {
        for (DocId local : {DocId{1} << 31, DocId{0xFFFFFFFF}, 100000 + DocId{rng() % 1000000}}) {
          docs.insert((DocId{1} << 32) + local);
        }
      }
      all.insert(docs.begin(), docs.end());
      // The children carry 0.5 while the walk expects 0.0, so a prescore leaking through the union
      // would be seen.
      children.push_back(Term(std::vector<DocId>(docs.begin(), docs.end()), std::vector<double>(docs.size(), 0.5)));
    }
    auto unite = MakeUnionDocIterator(std::move(children));
    ASSERT_EQ(unite->DebugString().substr(0, 6), "UNION(");
    // Pass 0 walks the new iterator, pass 1 the same one after Reset, and pass 2 a clone taken
    // when its source is done.
    for (int pass = 0; pass < 3; ++pass) {
      if (pass == 1) unite->Reset();
      std::unique_ptr<DocIterator> clone = pass == 2 ? unite->Clone() : nullptr;
      DocIterator* it = pass == 2 ? clone.get() : unite.get();
      auto expect = all.begin();
      while (!it->done()) {
        ASSERT_NE(expect, all.end()) << round;
        ASSERT_EQ(it->doc_id(), *expect) << round << " pass " << pass;
        ASSERT_EQ(it->Prescore(), 0.0);
        const DocId at = it->doc_id();
        const int move = static_cast<int>(rng() % 10);
        if (move == 0) {
          it->Next();
          ++expect;
        } else {
          // Move 1 aims one below the current document, 2 to 4 aim 0 to 2 ahead, 5 to 8 aim 1 to
          // 400 ahead, and 9 up to 2^31 ahead.
          const DocId target = move == 1 ? at - 1 : at + (move < 5 ? rng() % 3 : 1 + rng() % (move == 9 ? 1u << 31 : 400));
          it->SkipTo(target);
          // The max matters for the backward target: at - 1 must leave the model on at.
          expect = all.lower_bound(std::max(target, at));
        }
      }
      ASSERT_EQ(expect, all.end()) << round << " pass " << pass;
    }
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
