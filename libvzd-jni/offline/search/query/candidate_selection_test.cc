#include "offline/search/query/candidate_selection.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/query/testing/vector_doc_iterator.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Documents with prescores, and scripted assignments per document.
class FakeQuery : public Query {
 public:
  // The two vectors run in parallel: prescores[i] belongs to docs[i].
  FakeQuery(std::vector<DocId> docs, std::vector<double> prescores) : docs_(std::move(docs), std::move(prescores)) {}
  DocIterator* GetDocIterator() override { return &docs_; }
  // The request is logged before the failure check, so a failing document still shows up in
  // `asked`. A document without a script gets an empty assignment list through the map's
  // operator[].
  common::StatusOr<QueryAssignments> GetAssignments(DocId doc) override {
    asked.push_back(doc);
    if (doc == failing) return common::Status(common::kUnknown, 0);
    QueryAssignments out;
    out.doc = doc;
    out.assignments = assignments[doc];
    return out;
  }
  std::map<DocId, std::vector<Assignment>> assignments;
  std::vector<DocId> asked;
  // The tests number their documents from 1, so 0 makes no document fail.
  DocId failing = 0;

 private:
  VectorDocIterator docs_;
};

// Scores an assignment by the number in its first term's name; prunes the
// totals listed in `pruned`.
class FakeScorer : public Scorer {
 public:
  // Needs at least one term whose name parses as a number, since std::stod throws otherwise. A
  // negative number is the script for a scoring error.
  common::StatusOr<ScoreDetails> Score(const Assignment& a) override {
    const double score = std::stod(a.terms[0].doc.name);
    if (score < 0) return common::Status(common::kUnknown, 0);
    ScoreDetails d;
    d.total = score;
    return d;
  }
  // Totals are logged before the failure and before anything is erased, so `seen` holds whatever
  // arrived here. The entries are pointers, so the added 1000 is written into the caller's own
  // details and shows whether scores are read after pruning.
  common::Status Prune(std::vector<ScoreDetails*>* details) override {
    ++prune_calls;
    for (ScoreDetails* d : *details) seen.insert(d->total);
    if (fail_prune) return common::Status(common::kUnknown, 0);
    for (auto it = details->begin(); it != details->end();) {
      if (pruned.count((*it)->total) != 0) {
        it = details->erase(it);
      } else {
        (*it)->total += 1000;  // the scorer may rewrite what it keeps
        ++it;
      }
    }
    return common::Status();
  }
  // Totals are matched by exact double equality, which works because the scripted scores are small
  // whole numbers.
  std::set<double> pruned, seen;
  bool fail_prune = false;
  int prune_calls = 0;
};

// Drops the candidates whose score it lists.
class FakeFilter : public ScoredAssignmentsFilter {
 public:
  // Logs the flag once per call and the totals in the order given, before failing or dropping
  // anything. That lets a test count calls and check the candidate order.
  common::Status Filter(bool suggest, std::vector<FilterCandidate>* candidates) override {
    suggests.push_back(suggest);
    for (const FilterCandidate& c : *candidates) order.push_back(c.total);
    if (fail) return common::Status(common::kUnknown, 0);
    for (auto it = candidates->begin(); it != candidates->end();) {
      it = dropped.count(it->total) != 0 ? candidates->erase(it) : std::next(it);
    }
    return common::Status();
  }
  std::set<double> dropped;
  std::vector<double> order;
  std::vector<bool> suggests;
  bool fail = false;
};

// An assignment whose main term is a DOC term of the feature, scored by text.
Assignment Scored(DocId feature, const std::string& score) {
  DocTerm t;
  // This id is what AssignmentTerm::feature_id gives back for the main term, so it decides ties
  // between equal scores.
  t.doc_id = feature;
  t.name = score;
  t.direct = true;
  return MakeAssignment({AssignmentTerm::Doc(t)}, MakePlainAssignmentResult());
}

// Ids first to first + count - 1: Range(201, 100) is 201..300, and a count of 0 gives an empty
// list.
std::vector<DocId> Range(DocId first, DocId count) {
  std::vector<DocId> out;
  for (DocId d = first; d < first + count; ++d) out.push_back(d);
  return out;
}

// Prescores falling with the id: document 1 is best.
std::vector<double> Falling(size_t n) {
  std::vector<double> out;
  // For n = 10 this gives 1.0, 0.9, down to 0.1, with no ties. For n = 0 the loop does not run, so
  // nothing is divided by zero.
  for (size_t i = 0; i < n; ++i) out.push_back(1.0 - static_cast<double>(i) / n);
  return out;
}

TEST(SelectCandidatesByAreaTest, CapacitiesAreRunningSums) {
  FakeQuery query(Range(1, 300), Falling(300));
  std::vector<DocId> odd_docs;
  for (DocId i = 1; i <= 300; i += 2) odd_docs.push_back(i);
  VectorDocIterator odd(odd_docs);
  VectorDocIterator high(Range(201, 100));
  // 5 odd; up to 35 in 201..300; up to 65 everywhere; up to 100 everywhere.
  const std::vector<DocId> got = SelectCandidatesByArea(&query, {{&odd, 5}, {&high, 30}, {nullptr, 30}, {nullptr, 35}});
  // The quotas 5 + 30 + 30 + 35 are used up exactly: 5 odd documents, 30 from 201 on, and 65 from
  // the two areas that are everywhere.
  ASSERT_EQ(got.size(), 100u);
  const std::set<DocId> chosen(got.begin(), got.end());
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  for (DocId d : {1, 3, 5, 7, 9}) EXPECT_EQ(chosen.count(d), 1u) << d;
  // The second area's capacity is 35 and 5 places are taken, so it adds its best 30, which are 201
  // to 230.
  for (DocId d = 201; d <= 230; ++d) EXPECT_EQ(chosen.count(d), 1u) << d;
  // The last two areas fill up with the best of the rest: 2, 4, 6, 8 and 10 on.
  std::vector<DocId> rest;
  for (DocId d : got) {
    if (d < 201 && !(d % 2 == 1 && d <= 9)) rest.push_back(d);
  }
  std::vector<DocId> expected = {2, 4, 6, 8};
  // Four even ids plus 10..70 make the 65. Odd ids above 9 belong here because the first area had
  // room for five only.
  for (DocId d = 10; expected.size() < 65; ++d) expected.push_back(d);
  EXPECT_EQ(rest, expected);
}

TEST(SelectCandidatesByAreaTest, ADocumentInTwoAreasCountsOnce) {
  FakeQuery query(Range(1, 10), Falling(10));
  VectorDocIterator first({1, 2, 3});
  VectorDocIterator second({2, 3, 4, 5});
  // Area 1 keeps 1 and 2; area 2 (capacity 3) sees 2 and 3 kept, then adds 3.
  EXPECT_EQ(SelectCandidatesByArea(&query, {{&first, 2}, {&second, 1}}), (std::vector<DocId>{1, 2, 3}));
  FakeQuery again(Range(1, 10), Falling(10));
  VectorDocIterator first2({1, 2, 3});
  VectorDocIterator same({1, 2, 3, 4, 5});
  // The capacities are 2 and 4. The second area's best four are 1 to 4; 1 and 2 are already in and
  // use up none of its quota, so 3 and 4 are added.
  EXPECT_EQ(SelectCandidatesByArea(&again, {{&first2, 2}, {&same, 2}}), (std::vector<DocId>{1, 2, 3, 4}));
}

TEST(SelectCandidatesByAreaTest, QuotaZeroFirstContributesNothing) {
  FakeQuery query(Range(1, 10), Falling(10));
  VectorDocIterator first({1, 2});
  EXPECT_EQ(SelectCandidatesByArea(&query, {{&first, 0}, {nullptr, 3}}), (std::vector<DocId>{1, 2, 3}));
  FakeQuery empty({}, {});
  EXPECT_TRUE(SelectCandidatesByArea(&empty, {{nullptr, 3}}).empty());
  EXPECT_TRUE(SelectCandidatesByArea(&query, {}).empty());
}

TEST(SelectCandidatesByAreaTest, EqualPrescoresPreferTheSmallerId) {
  // Document 9 wins on prescore, then 4 and 7 beat 12 and 30 on id among the equal ones. The
  // result is sorted by id, not by rank.
  FakeQuery query({4, 7, 9, 12, 30}, {0.5, 0.5, 0.9, 0.5, 0.5});
  EXPECT_EQ(SelectCandidatesByArea(&query, {{nullptr, 3}}), (std::vector<DocId>{4, 7, 9}));
}

// The buckets' definition without heaps: area i's capacity best documents in
// it, then the set filled area by area.
std::vector<DocId> Reference(const std::vector<DocId>& docs, const std::vector<double>& prescores,
                             const std::vector<std::set<DocId>>& areas, const std::vector<int32_t>& quotas) {
  std::set<DocId> chosen;
  uint64_t capacity = 0;
  for (size_t a = 0; a < areas.size(); ++a) {
    capacity += quotas[a];
    std::vector<std::pair<double, DocId>> in;
    for (size_t i = 0; i < docs.size(); ++i) {
      // An empty set stands for everywhere. Negating the prescore lets the plain ascending sort of
      // pairs put higher prescores first and smaller ids first among equals.
      if (areas[a].empty() || areas[a].count(docs[i]) != 0) in.push_back({-prescores[i], docs[i]});
    }
    std::sort(in.begin(), in.end());
    // Cutting to the capacity loses nothing: with c already chosen, at most c of these entries are
    // repeats, so the others suffice to fill the remaining capacity - c places.
    if (in.size() > capacity) in.resize(capacity);
    for (const auto& p : in) {
      if (chosen.size() >= capacity) break;
      chosen.insert(p.second);
    }
  }
  return std::vector<DocId>(chosen.begin(), chosen.end());
}

TEST(SelectCandidatesByAreaTest, AgreesWithTheDefinitionOnRandomInputs) {
  // The fixed seed gives the same sequence on each run, so a failing round number can be
  // reproduced.
  std::mt19937 random(48);
  for (int round = 0; round < 300; ++round) {
    std::vector<DocId> docs;
    std::vector<double> prescores;
    for (DocId d = 1; d <= 60; ++d) {
      if (random() % 3 == 0) continue;
      docs.push_back(d * 7);
      // Eighths are exact in binary, so equal draws are truly equal prescores and the tie rule on
      // ids is exercised.
      prescores.push_back(static_cast<double>(random() % 8) / 8);  // many ties
    }
    const size_t area_count = 1 + random() % 4;
    std::vector<std::set<DocId>> members(area_count);
    std::vector<std::vector<DocId>> lists(area_count);
    std::vector<int32_t> quotas;
    std::vector<std::unique_ptr<VectorDocIterator>> iterators;
    std::vector<AreaQuota> areas;
    for (size_t a = 0; a < area_count; ++a) {
      const bool everywhere = random() % 4 == 0;
      for (DocId d : docs) {
        if (!everywhere && random() % 2 == 0) members[a].insert(d);
      }
      // An empty set would mean everywhere to Reference, so a restricted area that drew no
      // document is given one. Without documents it gets id 7, which the query does not hold.
      if (!everywhere && members[a].empty()) members[a].insert(docs.empty() ? 7 : docs[0]);
      quotas.push_back(static_cast<int32_t>(random() % 12));
      if (everywhere) {
        members[a].clear();
        areas.push_back({nullptr, quotas.back()});
      } else {
        // `areas` only borrows raw pointers, so this vector must outlive it. Growing the vector
        // moves the unique_ptrs, not the iterators they own, and the pointers stay valid.
        iterators.push_back(std::make_unique<VectorDocIterator>(std::vector<DocId>(members[a].begin(), members[a].end())));
        areas.push_back({iterators.back().get(), quotas.back()});
      }
    }
    FakeQuery query(docs, prescores);
    ASSERT_EQ(SelectCandidatesByArea(&query, areas), Reference(docs, prescores, members, quotas)) << round;
    // The same areas closed by everywhere, made or not.
    const int32_t rest = static_cast<int32_t>(random() % 40);
    areas.push_back({nullptr, rest});
    members.emplace_back();
    quotas.push_back(rest);
    // SelectCandidates requires the total to equal the sum of the quotas, including the closing
    // everywhere area just added.
    int32_t total = 0;
    for (int32_t q : quotas) total += q;
    FakeQuery again(docs, prescores);
    auto chosen = SelectCandidates(&again, total, [&]() -> common::StatusOr<std::vector<AreaQuota>> {
      // The first selection has already moved these shared iterators, so they are rewound before
      // being lent out again.
      for (auto& it : iterators) it->Reset();
      return areas;
    });
    ASSERT_TRUE(chosen.ok()) << round;
    // One reference serves both paths: when the documents number at most the total, the closing
    // area has room for them all and the reference returns them all too.
    ASSERT_EQ(*chosen, Reference(docs, prescores, members, quotas)) << round;
  }
}

TEST(SelectCandidatesTest, AreasMadeOnlyForMoreDocumentsThanTheTotal) {
  // Area "odd" keeps the odd documents; with the rest everywhere the quotas
  // add up to 4.
  const struct {
    const char* name;
    DocId documents;
    bool areas_made;
    std::vector<DocId> chosen;
  } cases[] = {
      {"none", 0, false, {}},
      {"fewer", 3, false, {1, 2, 3}},
      {"exactly the total", 4, false, {1, 2, 3, 4}},
      // Documents 1 and 3 through the odd area, then the best two left.
      {"one more", 5, true, {1, 2, 3, 4}},
      {"many", 40, true, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeQuery query(Range(1, c.documents), Falling(c.documents));
    // With 5 or 40 documents this area takes 1 and 3. The everywhere area, at capacity 4, then
    // adds 2 and 4 from the best four. Ids beyond the query's documents are not chosen.
    VectorDocIterator odd(std::vector<DocId>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21});
    int made = 0;
    auto chosen = SelectCandidates(&query, 4, [&]() -> common::StatusOr<std::vector<AreaQuota>> {
      ++made;
      return std::vector<AreaQuota>{{&odd, 2}, {nullptr, 2}};
    });
    ASSERT_TRUE(chosen.ok());
    EXPECT_EQ(c.chosen, *chosen);
    // Counting the calls also catches areas being made more than once.
    EXPECT_EQ(c.areas_made ? 1 : 0, made);
  }
}

TEST(SelectCandidatesTest, AnAreaErrorIsReturned) {
  // Five documents against a total of 4 force the areas to be made; with four the callback would
  // not run and there would be no error to return.
  FakeQuery query(Range(1, 5), Falling(5));
  auto chosen = SelectCandidates(&query, 4, []() -> common::StatusOr<std::vector<AreaQuota>> {
    return common::Status(common::kNotFound, 0);
  });
  ASSERT_FALSE(chosen.ok());
  EXPECT_EQ(common::kNotFound, chosen.status().code());
}

TEST(ScoreCandidatesTest, BestAssignmentPerDocumentFilteredPrunedAndOrdered) {
  // ScoreCandidates is handed its documents as a list, so the query's own iterator can stay empty.
  FakeQuery query({}, {});
  query.assignments[1] = {Scored(50, "3"), Scored(51, "5"), Scored(52, "5")};  // equal best: the earlier
  query.assignments[2] = {Scored(40, "5")};
  query.assignments[3] = {};                                                   // nothing kept
  query.assignments[4] = {Scored(30, "2")};                                    // filtered out
  query.assignments[5] = {Scored(20, "1")};                                    // pruned
  query.assignments[6] = {Scored(60, "7")};
  FakeScorer scorer;
  scorer.pruned = {1};
  FakeFilter filter;
  filter.dropped = {2};
  auto result = ScoreCandidates(&query, true, &scorer, &filter, {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(query.asked, (std::vector<DocId>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(filter.suggests, std::vector<bool>{true});
  // Documents 1, 2, 4, 5 and 6 in list order, each by its best score. Document 3 has no assignment
  // and yields no candidate.
  EXPECT_EQ(filter.order, (std::vector<double>{5, 5, 2, 1, 7}));  // candidate order
  EXPECT_EQ(scorer.seen, (std::set<double>{5, 1, 7}));             // the filtered never reach it
  std::vector<std::pair<double, DocId>> out;
  for (ScoredAssignmentIterator* it = result->get(); !it->Done(); it->Next()) {
    out.push_back({it->Value().score, AssignmentTerm::feature_id(it->Value().assignment.terms[0])});
  }
  // Scores read after pruning; 1005 twice, the smaller feature id first.
  EXPECT_EQ(out, (std::vector<std::pair<double, DocId>>{{1007, 60}, {1005, 40}, {1005, 51}}));
}

// Entries equal on score and main feature id leave in the order a heap of
// the entries themselves gives them: the order results were always shown in.
TEST(ScoredAssignmentIteratorTest, TiesLeaveInTheOrderOfAHeapOfEntries) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<ScoredAssignment> entries;
    const int n = 1 + static_cast<int>(rng() % 120);
    for (int i = 0; i < n; ++i) {
      ScoredAssignment e;
      // Two feature ids and three scores give six distinct keys for up to 120 entries, so many
      // entries tie on both.
      e.assignment = Scored(7 + rng() % 2, "0");
      e.assignment.result.term_index = i;  // tells equal entries apart
      e.score = static_cast<double>(rng() % 3);
      entries.push_back(std::move(e));
    }
    // The heap's front is the entry that comes after no other: the highest score, and at equal
    // scores the smaller id, hence the reversed comparison on ids.
    const auto comes_after = [](const ScoredAssignment& a, const ScoredAssignment& b) {
      if (a.score != b.score) return a.score < b.score;
      return AssignmentTerm::feature_id(a.assignment.terms[0]) > AssignmentTerm::feature_id(b.assignment.terms[0]);
    };
    // A copy, because `entries` is moved into the iterator below and both must start from the same
    // arrangement for ties to match.
    std::vector<ScoredAssignment> heap = entries;
    std::make_heap(heap.begin(), heap.end(), comes_after);
    std::vector<int> expected;
    while (!heap.empty()) {
      expected.push_back(heap.front().assignment.result.term_index);
      std::pop_heap(heap.begin(), heap.end(), comes_after);
      heap.pop_back();
    }
    std::vector<int> got;
    for (ScoredAssignmentIterator it(std::move(entries)); !it.Done(); it.Next()) {
      got.push_back(it.Value().assignment.result.term_index);
    }
    EXPECT_EQ(got, expected) << "round " << round;
  }
}

TEST(ScoreCandidatesTest, EmptyListsCallNothing) {
  FakeQuery query({}, {});
  FakeScorer scorer;
  FakeFilter filter;
  auto result = ScoreCandidates(&query, false, &scorer, &filter, {});
  ASSERT_TRUE(result.ok());
  // No documents is a success with an iterator that is already done, not an error.
  EXPECT_TRUE((*result)->Done());
  EXPECT_TRUE(query.asked.empty());
  EXPECT_TRUE(filter.suggests.empty());
  EXPECT_EQ(scorer.prune_calls, 0);
}

TEST(ScoreCandidatesTest, TheFirstErrorEndsIt) {
  // Each row makes one stage fail: fetching document 2's assignments, scoring it, the filter, or
  // the pruning. A failing_doc of 0 matches neither document.
  const struct {
    const char* name;
    DocId failing_doc;
    const char* score;
    bool fail_filter, fail_prune;
  } cases[] = {
      {"assignments", 2, "1", false, false},
      {"score", 0, "-1", false, false},
      {"filter", 0, "1", true, false},
      {"prune", 0, "1", false, true},
  };
  for (const auto& c : cases) {
    FakeQuery query({}, {});
    // Document 1 succeeds in the first two rows, so an error at document 2 must replace the whole
    // result rather than leave a partial one.
    query.assignments[1] = {Scored(10, "1")};
    query.assignments[2] = {Scored(11, c.score)};
    query.failing = c.failing_doc;
    FakeScorer scorer;
    scorer.fail_prune = c.fail_prune;
    FakeFilter filter;
    filter.fail = c.fail_filter;
    auto result = ScoreCandidates(&query, false, &scorer, &filter, {1, 2});
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.status().code(), common::kUnknown) << c.name;
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
