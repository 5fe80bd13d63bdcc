#include "offline/search/query/scored_assignments_filter.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/query/testing/fake_features.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

DocId Doc(uint16_t shard, LocalDocId local) { return MakeDocId(MakeShardTile(shard, 0), local); }

AssignmentTerm DocTermOf(DocId doc, bool direct = true) {
  DocTerm t;
  t.doc_id = doc;
  t.direct = direct;
  t.name = "n";
  return AssignmentTerm::Doc(t);
}

class FilterTest : public testing::Test {
 protected:
  FakeFeature* Add(DocId doc, int64_t fprint, uint32_t type) {
    FakeFeature* f = features_.Add(doc);
    f->fprint = fprint;
    f->type = type;
    return f;
  }

  // Runs the filter over the assignments with their totals; the indices of
  // the kept ones.
  std::vector<int> Kept(bool suggest, const std::vector<Assignment>& assignments, const std::vector<double>& totals,
                        common::Status* status = nullptr) {
    std::vector<FilterCandidate> candidates;
    for (size_t i = 0; i < assignments.size(); ++i) candidates.push_back({&assignments[i], totals[i]});
    common::Status s = filter_->Filter(suggest, &candidates);
    if (status != nullptr) {
      *status = std::move(s);
    } else {
      EXPECT_TRUE(s.ok());
    }
    std::vector<int> kept;
    for (size_t i = 0; i < assignments.size(); ++i) {
      auto it = std::find_if(candidates.begin(), candidates.end(),
                             [&](const FilterCandidate& c) { return c.assignment == &assignments[i]; });
      if (it == candidates.end()) continue;
      EXPECT_EQ(it->total, totals[i]);
      kept.push_back(static_cast<int>(i));
    }
    return kept;
  }

  FakeFeatureSource features_;
  std::map<uint16_t, uint64_t> priorities_{{0, 3}, {1, 5}};
  std::unique_ptr<ScoredAssignmentsFilter> filter_ = MakeScoredAssignmentsFilter(&features_, &priorities_);
};

TEST_F(FilterTest, EmptyStaysEmpty) { EXPECT_TRUE(Kept(false, {}, {}).empty()); }

TEST_F(FilterTest, HighPrecisionPostalCodeOnlyAfterAStreet) {
  Add(Doc(0, 1), 100, 0xB1);
  Add(Doc(0, 2), 200, 0xB12);  // a street subtype
  Add(Doc(0, 3), 300, 0x21);
  const AssignmentTerm postal = AssignmentTerm::Plain(HIGH_PRECISION_POSTAL_CODE);
  const std::vector<Assignment> a = {
      MakeAssignment({DocTermOf(Doc(0, 1)), postal}, MakePlainAssignmentResult()),
      MakeAssignment({DocTermOf(Doc(0, 2)), postal}, MakePlainAssignmentResult()),
      MakeAssignment({DocTermOf(Doc(0, 3)), postal}, MakePlainAssignmentResult()),
      MakeAssignment({postal, DocTermOf(Doc(0, 3))}, MakePlainAssignmentResult()),
      MakeAssignment({DocTermOf(Doc(0, 3)), AssignmentTerm::Plain(STOPWORD), postal}, MakePlainAssignmentResult()),
  };
  // The third is removed; the fourth and fifth share its group and identity
  // set, so only the higher total of the two stays.
  EXPECT_EQ(Kept(false, a, {1, 1, 1, 0.5, 0.7}), (std::vector<int>{0, 1, 4}));
}

TEST_F(FilterTest, ExactDuplicatesPreferTheShardOfHigherPriority) {
  Add(Doc(0, 1), 100, 0x21);
  Add(Doc(1, 1), 100, 0x21);
  Add(Doc(2, 1), 100, 0x21);  // no priority: 0
  const std::vector<Assignment> a = {
      MakeAssignment({DocTermOf(Doc(0, 1))}, MakePlainAssignmentResult()),
      MakeAssignment({DocTermOf(Doc(1, 1))}, MakePlainAssignmentResult()),
      MakeAssignment({DocTermOf(Doc(2, 1))}, MakePlainAssignmentResult()),
  };
  EXPECT_EQ(Kept(false, a, {0.9, 0.2, 0.95}), (std::vector<int>{1}));
  // Equal priorities: the strictly higher total.
  priorities_[1] = 3;
  EXPECT_EQ(Kept(false, a, {0.9, 0.2, 0.1}), (std::vector<int>{0}));
}

TEST_F(FilterTest, DirectAndRelatedStreetsStayApart) {
  Add(Doc(0, 1), 100, 0xB1);
  Add(Doc(0, 2), 200, 0x21);
  const std::vector<Assignment> a = {
      MakeAssignment({DocTermOf(Doc(0, 1))}, MakeTermAssignmentResult(0)),
      MakeAssignment({DocTermOf(Doc(0, 2), false), DocTermOf(Doc(0, 1))}, MakeTermAssignmentResult(0)),
  };
  EXPECT_EQ(Kept(false, a, {0.5, 0.9}), (std::vector<int>{0, 1}));
}

TEST_F(FilterTest, HigherKindWinsInAGroupThatShowsOneResult) {
  Add(Doc(0, 1), 100, 0xB1);
  Add(Doc(0, 2), 200, 0x11);
  RangeMatch range;
  range.doc_id = Doc(0, 1);
  range.quality = 3;
  const std::vector<Assignment> a = {
      MakeAssignment({DocTermOf(Doc(0, 1))}, MakeRangeAssignmentResult(range)),
      // Anchored at the street: same group (flag true, fprint 100).
      MakeAssignment({DocTermOf(Doc(0, 1)), DocTermOf(Doc(0, 2))}, MakeAnchorAssignmentResult(Doc(0, 1), 0, -1)),
  };
  EXPECT_EQ(Kept(false, a, {5.0, 0.1}), (std::vector<int>{1}));
  // Kind 3 against kind 3: the preferred range match beats a higher total.
  RangeMatch worse = range;
  worse.quality = 1;
  const std::vector<Assignment> ranges = {
      MakeAssignment({DocTermOf(Doc(0, 1)), AssignmentTerm::Plain(STOPWORD)}, MakeRangeAssignmentResult(worse)),
      MakeAssignment({DocTermOf(Doc(0, 1)), DocTermOf(Doc(0, 2))}, MakeRangeAssignmentResult(range)),
  };
  EXPECT_EQ(Kept(false, ranges, {5.0, 0.1}), (std::vector<int>{1}));
}

TEST_F(FilterTest, SuggestKeepsOnePostalCodePerFeature) {
  Add(Doc(0, 1), 100, 0x11);  // the group's anchor
  Add(Doc(0, 2), 700, 0x31);
  Add(Doc(0, 3), 700, 0x31);  // same feature id as Doc(0, 2)
  Add(Doc(0, 4), 800, 0x31);
  Add(Doc(0, 5), 900, 0x21);
  const AssignmentResult anchored = MakeAnchorAssignmentResult(Doc(0, 1), 1, -1);
  // Three identities in the group of the anchor: the first two share their
  // primary feature id and differ by a related term.
  const std::vector<Assignment> a = {
      MakeAssignment({DocTermOf(Doc(0, 2)), DocTermOf(Doc(0, 1))}, anchored),
      MakeAssignment({DocTermOf(Doc(0, 3)), DocTermOf(Doc(0, 1)), DocTermOf(Doc(0, 5), false)}, anchored),
      MakeAssignment({DocTermOf(Doc(0, 4)), DocTermOf(Doc(0, 1))}, anchored),
  };
  std::vector<int> kept = Kept(true, a, {0.4, 0.6, 0.5});
  EXPECT_EQ(kept, (std::vector<int>{1, 2}));
  EXPECT_EQ(Kept(false, a, {0.4, 0.6, 0.5}), (std::vector<int>{1}));
}

TEST_F(FilterTest, CandidatesInAnyOrderAreTakenAndLeftByAddress) {
  // Three features of one fprint tie at equal totals: the first by address
  // stays, whatever order they are offered in; the others are kept apart.
  for (LocalDocId d = 1; d <= 3; ++d) Add(Doc(0, d), 100, 0x21);
  Add(Doc(0, 4), 50, 0x21);  // groups in fprint order: 5, 4, then 1-3
  Add(Doc(0, 5), 20, 0x21);
  std::vector<Assignment> a;
  for (LocalDocId d = 1; d <= 5; ++d) a.push_back(MakeAssignment({DocTermOf(Doc(0, d))}, MakePlainAssignmentResult()));
  std::vector<FilterCandidate> offered = {{&a[4], 0.5}, {&a[2], 0.5}, {&a[3], 0.5}, {&a[1], 0.5}, {&a[0], 0.5}};
  ASSERT_TRUE(filter_->Filter(false, &offered).ok());
  std::vector<const Assignment*> left;
  for (const FilterCandidate& c : offered) left.push_back(c.assignment);
  EXPECT_EQ(left, (std::vector<const Assignment*>{&a[0], &a[3], &a[4]}));
}

TEST_F(FilterTest, ErrorsEndTheCall) {
  Add(Doc(0, 1), 100, 0x21);
  AssignmentResult odd = MakePlainAssignmentResult();
  odd.kind = 6;
  common::Status status;
  const std::vector<Assignment> bad_kind = {MakeAssignment({DocTermOf(Doc(0, 1))}, odd)};
  Kept(false, bad_kind, {1}, &status);
  EXPECT_EQ(status.code(), common::kUnknown);
  EXPECT_EQ(status.logged_code(), 0);
  const std::vector<Assignment> unknown = {MakeAssignment({DocTermOf(Doc(0, 9))}, MakePlainAssignmentResult())};
  Kept(false, unknown, {1}, &status);
  EXPECT_EQ(status.code(), common::kUnknown);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
