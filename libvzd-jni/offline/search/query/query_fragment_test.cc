/*
 * Tests the combinators with fixed fragments, whose documents, lists and failures are chosen by
 * each case. The cases cover debug texts, the order in which assignment lists are joined, the
 * passing on of errors and the documents that the iterators visit. The last one builds whole
 * readings and counts calls to show that fragments are shared, not copied.
 */
#include "offline/search/query/query_fragment.h"

#include <gtest/gtest.h>

#include "offline/search/index/testing/index_files.h"
#include "offline/search/query/testing/fixed_query_fragment.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

using Names = std::vector<std::vector<std::string>>;

// Stands on document 4 unless told otherwise, which is why most tests ask for 4. A nonzero fails
// makes GetAssignments return an error with that logged code.
std::unique_ptr<QueryFragment> Fixed(const std::string& name, Assignments lists,
                                     std::vector<DocId> docs = {4}, int fails = 0) {
  return std::make_unique<FixedQueryFragment>(name, std::move(docs), std::move(lists), fails);
}

// An initializer list can only copy its elements, and unique_ptr cannot be copied, so the vector
// is filled by moves. A null second argument is left out, which gives the one-element vector.
std::vector<std::unique_ptr<QueryFragment>> Vec(std::unique_ptr<QueryFragment> a,
                                                std::unique_ptr<QueryFragment> b = nullptr) {
  std::vector<std::unique_ptr<QueryFragment>> v;
  v.push_back(std::move(a));
  if (b != nullptr) v.push_back(std::move(b));
  return v;
}

TEST(QueryFragmentTest, SingleElementIsReturnedItself) {
  for (bool conjunction : {true, false}) {
    auto element = Fixed("street:main", {});
    // The address is taken before ownership moves away; finding it again afterwards proves that no
    // wrapper was put around the element.
    QueryFragment* raw = element.get();
    auto made = conjunction ? MakeAndQueryFragment(Vec(std::move(element)))
                            : MakeOrQueryFragment(Vec(std::move(element)));
    EXPECT_EQ(made.get(), raw);
    EXPECT_EQ(made->DebugString(), "street:main");
  }
}

TEST(QueryFragmentTest, Texts) {
  EXPECT_EQ(MakeAndQueryFragment({})->DebugString(), "(a )");
  EXPECT_EQ(MakeOrQueryFragment({})->DebugString(), "(o )");
  auto conj = MakeAndQueryFragment(Vec(Fixed("street:main", {}), Fixed("regexp_number", {})));
  EXPECT_EQ(conj->DebugString(), "(a street:main regexp_number)");
  // The conjunction made above is moved in as a child, so the text also shows nesting.
  auto disj = MakeOrQueryFragment(Vec(std::move(conj), Fixed("x", {})));
  EXPECT_EQ(disj->DebugString(), "(o (a street:main regexp_number) x)");
}

// Order matters in the expected names: the lists of the first child form the outer loop, and its
// terms come first in each joined list.
TEST(QueryFragmentTest, ConjunctionIsTheOrderedProduct) {
  struct Case {
    Assignments second;
    Names expected;
  } cases[] = {
      {{NamedList("z")}, {{"x", "z"}, {"y", "z"}}},
      {{NamedList("z"), NamedList("w")}, {{"x", "z"}, {"x", "w"}, {"y", "z"}, {"y", "w"}}},
      {{}, {}},  // the second child stands on the document without lists
  };
  for (const Case& c : cases) {
    auto conj = MakeAndQueryFragment(
        Vec(Fixed("a", {NamedList("x"), NamedList("y")}), Fixed("b", c.second)));
    auto lists = conj->GetAssignments(4);
    ASSERT_TRUE(lists.ok());
    EXPECT_EQ(ListNames(lists.value()), c.expected);
  }
  // Without children one empty list; a child off the document empties all.
  EXPECT_EQ(MakeAndQueryFragment({})->GetAssignments(4).value().size(), 1u);
  // The second fragment stands on 5 only. It contributes no lists for 4, and a product with
  // nothing is empty even though the first child has a list.
  auto off = MakeAndQueryFragment(Vec(Fixed("a", {NamedList("x")}), Fixed("b", {NamedList("z")}, {5})));
  EXPECT_TRUE(off->GetAssignments(4).value().empty());
}

TEST(QueryFragmentTest, DisjunctionConcatenates) {
  auto disj = MakeOrQueryFragment(
      Vec(Fixed("a", {NamedList("x")}), Fixed("b", {NamedList("y"), NamedList("z")})));
  EXPECT_EQ(ListNames(disj->GetAssignments(4).value()), (Names{{"x"}, {"y"}, {"z"}}));
  // Without children the disjunction has no list at all, unlike the conjunction, which has one
  // empty list.
  EXPECT_TRUE(MakeOrQueryFragment({})->GetAssignments(4).value().empty());
}

TEST(QueryFragmentTest, ChildErrorsArePassedOnAfterEarlierSuccesses) {
  for (bool conjunction : {true, false}) {
    // The first child does not stand on 4 (conjunction result already empty)
    // and still the error of the second is returned.
    auto made = Vec(Fixed("a", {NamedList("x")}, {5}), Fixed("b", {}, {4}, 31));
    auto fragment = conjunction ? MakeAndQueryFragment(std::move(made))
                                : MakeOrQueryFragment(std::move(made));
    auto lists = fragment->GetAssignments(4);
    ASSERT_FALSE(lists.ok());
    EXPECT_EQ(lists.status().code(), 2);
    EXPECT_EQ(lists.status().logged_code(), 31);
  }
}

TEST(QueryFragmentTest, IteratorsFollowTheCombinator) {
  auto conj = MakeAndQueryFragment(Vec(Fixed("a", {}, {2, 5, 9}), Fixed("b", {}, {5, 9, 12})));
  auto disj = MakeOrQueryFragment(Vec(Fixed("a", {}, {2, 5}), Fixed("b", {}, {5, 12})));
  // The common documents of {2, 5, 9} and {5, 9, 12} are 5 and 9. In the disjunction below, 5 is
  // in both children and must be visited once.
  EXPECT_EQ(AllDocs(conj->MakeDocIterator().get()), (std::vector<DocId>{5, 9}));
  EXPECT_EQ(AllDocs(disj->MakeDocIterator().get()), (std::vector<DocId>{2, 5, 12}));
}

TEST(QueryFragmentTest, Readings) {
  // No readings means an empty disjunction, so nothing is walked and asking for assignments
  // succeeds without lists.
  auto none = MakeQueryFragmentFromReadings({});
  EXPECT_EQ(none->DebugString(), "(o )");
  EXPECT_TRUE(none->MakeDocIterator()->done());
  EXPECT_TRUE(none->GetAssignments(1).value().empty());

  // The test keeps its own handles so that it can read the call counters after the fragments have
  // been built into readings.
  std::shared_ptr<QueryFragment> x = Fixed("x", {NamedList("x")}, {3});
  std::shared_ptr<QueryFragment> y = Fixed("y", {NamedList("y")}, {3});
  // One reading of one fragment collapses on both levels, leaving only the proxy, which forwards
  // the text. Nothing asks this one for assignments, so it does not add to x's call count.
  auto single = MakeQueryFragmentFromReadings({{x}});
  EXPECT_EQ(single->DebugString(), "x");
  auto both = MakeQueryFragmentFromReadings({{x, y}, {y}});
  EXPECT_EQ(both->DebugString(), "(o (a x y) y)");
  EXPECT_EQ(ListNames(both->GetAssignments(3).value()), (Names{{"x", "y"}, {"y"}}));
  // The proxies share the fragments: x was asked once, y twice.
  EXPECT_EQ(static_cast<FixedQueryFragment*>(x.get())->calls(), 1);
  EXPECT_EQ(static_cast<FixedQueryFragment*>(y.get())->calls(), 2);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
