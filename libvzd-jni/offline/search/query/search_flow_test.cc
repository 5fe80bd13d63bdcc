// A search end to end over the two-shard region: tokenize, build, walk,
// resolve, score, keep each candidate's best reading, filter, prune.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/doc_id_text.h"
#include "offline/search/query/query_builder.h"
#include "offline/search/query/query_tokenizer.h"
#include "offline/search/query/scored_assignments_filter.h"
#include "offline/search/query/scorer.h"
#include "offline/search/query/testing/region_search.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// No viewport model and no device location: no viewports.
class NoViewports : public ViewportMaker {
 public:
  bool HasModel() const override { return false; }
  std::unique_ptr<Viewport> FromCamera(const carmo_shared::geom::Camera&) override { return nullptr; }
  std::unique_ptr<Viewport> Create(const SpherixLatLngRect&) override { return nullptr; }
};

class SearchFlowTest : public testing::Test {
 protected:
  void SetUp() override {
    region_ = RegionSearch::Open();
    ASSERT_NE(region_.features, nullptr);
    index_ = std::move(region_.index);
    features_ = std::move(region_.features);
    builder_ = MakeQueryBuilder(index_.get(), features_.get());
    scorers_ = MakeHitRankScorerFactory(features_.get(), &viewports_);
    filter_ = MakeScoredAssignmentsFilter(features_.get(), &priorities_);
  }

  // The results in order of score (then document): document and terms.
  std::vector<std::string> Search(const std::string& text, bool with_categories) {
    const TokenizedQuery tokens = tokenizer_->Tokenize(text, false, 0);
    common::StatusOr<std::unique_ptr<Query>> query = builder_->Build(tokens.tokens, "en", "US", with_categories);
    EXPECT_TRUE(query.ok());
    if (!query.ok()) return {};
    std::unique_ptr<Scorer> scorer =
        scorers_->CreateSearchScorer(vzd::TarvexSearchRequestProto(), SpherixLatLngRect::Empty());
    std::vector<std::pair<Assignment, ScoreDetails>> best;
    for (DocIterator* it = (*query)->GetDocIterator(); !it->done(); it->Next()) {
      common::StatusOr<QueryAssignments> assignments = (*query)->GetAssignments(it->doc_id());
      if (!assignments.ok()) {
        return {"error " + std::to_string(assignments.status().code()) + " at " + DocIdText(it->doc_id())};
      }
      bool have = false;
      std::pair<Assignment, ScoreDetails> kept;
      for (const Assignment& a : assignments->assignments) {
        common::StatusOr<ScoreDetails> details = scorer->Score(a);
        EXPECT_TRUE(details.ok()) << text;
        if (!details.ok()) return {};
        // The first of equal totals stays.
        if (!have || details->total > kept.second.total) kept = {a, *details};
        have = true;
      }
      if (have) best.push_back(std::move(kept));
    }
    std::map<const Assignment*, double> candidates;
    for (const auto& b : best) candidates[&b.first] = b.second.total;
    EXPECT_TRUE(filter_->Filter(false, &candidates).ok());
    std::set<ScoreDetails*> details;
    for (auto& b : best) {
      if (candidates.count(&b.first) != 0) details.insert(&b.second);
    }
    EXPECT_TRUE(scorer->Prune(&details).ok());
    std::vector<std::pair<double, std::string>> results;
    for (auto& b : best) {
      if (details.count(&b.second) == 0) continue;
      std::string line = DocIdText(AssignmentTerm::feature_id(b.first.terms[b.first.primary_term])) + ":";
      for (const AssignmentTerm& t : b.first.terms) line += " " + AssignmentTermDebugString(t);
      results.emplace_back(-b.second.total, line);
    }
    std::stable_sort(results.begin(), results.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& r : results) out.push_back(r.second);
    return out;
  }

  RegionSearch region_;
  std::unique_ptr<InvertedIndex> index_;
  std::unique_ptr<FeatureSourceCache> features_;
  NoViewports viewports_;
  std::map<uint16_t, uint64_t> priorities_{{0, 1}, {1, 1}};
  std::unique_ptr<QueryBuilder> builder_;
  std::unique_ptr<ScorerFactory> scorers_;
  std::unique_ptr<ScoredAssignmentsFilter> filter_;
  std::unique_ptr<Tokenizer> tokenizer_ = MakeFliskTokenizer();
};

TEST_F(SearchFlowTest, QueryTable) {
  const struct {
    const char* text;
    bool with_categories;
    std::vector<std::string> results;
  } cases[] = {
      {"springfield", false, {"0:0:1: *DOC(0:0:1, springfield)"}},
      {"62701", false, {"0:0:7: *DOC(0:0:7, 62701)"}},
      {"the main street", false, {"0:0:2: STOPWORD *DOC(0:0:2, main)"}},
      {"park near me", true, {"0:1:4: CAT(0:1:4)"}},
      {"park near me", false, {}},
      {"qqqq", false, {}},
      // A number read as a pattern on a street, with no place to anchor it,
      // fails the request.
      {"5 oak avenue", false, {"error 2 at 0:1:1"}},
      {"20 broadway", false, {"error 2 at 1:0:2"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Search(c.text, c.with_categories), c.results) << c.text << " " << c.with_categories;
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
