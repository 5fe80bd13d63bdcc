// A search end to end over the two-shard region: tokenize, build, pick
// candidates, resolve, score on the viewport model, keep each candidate's
// best reading, filter, prune.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/doc_id_text.h"
#include "offline/search/query/candidate_selection.h"
#include "offline/search/query/query_builder.h"
#include "offline/search/query/query_tokenizer.h"
#include "offline/search/query/scored_assignments_filter.h"
#include "offline/search/query/scorer.h"
#include "offline/search/query/testing/region_search.h"
#include "quality/scoring/viewport/viewport.h"

namespace carmo_vzd_offline {
namespace search {
namespace {


class SearchFlowTest : public testing::Test {
 protected:
  void SetUp() override {
    auto region = RegionSearch::Open();
    ASSERT_TRUE(region.ok());
    region_ = std::move(*region);
    ASSERT_NE(region_.features, nullptr);
    index_ = std::move(region_.index);
    features_ = std::move(region_.features);
    builder_ = MakeQueryBuilder(index_.get(), features_.get());
    scorers_ = MakeHitRankScorerFactory(features_.get(), &viewports_);
    filter_ = MakeScoredAssignmentsFilter(features_.get(), &priorities_);
  }

  // The results best first: main document and terms.
  std::vector<std::string> Search(const std::string& text, bool with_categories) {
    const TokenizedQuery tokens = tokenizer_->Tokenize(text, false, 0);
    common::StatusOr<std::unique_ptr<Query>> query = builder_->Build(tokens.tokens, "en", "US", with_categories);
    EXPECT_TRUE(query.ok());
    if (!query.ok()) return {};
    vzd::TarvexSearchRequestProto request;
    *request.mutable_camera() = SpringfieldCamera();
    std::unique_ptr<Scorer> scorer = scorers_->CreateSearchScorer(request, SpherixLatLngRect::Empty());
    const std::vector<DocId> candidates = SelectCandidatesByArea(query->get(), {{nullptr, 100}});
    auto ranked = ScoreCandidates(query->get(), false, scorer.get(), filter_.get(), candidates);
    if (!ranked.ok()) return {"error " + std::to_string(ranked.status().code())};
    std::vector<std::string> out;
    for (ScoredAssignmentIterator* it = ranked->get(); !it->Done(); it->Next()) {
      const Assignment& a = it->Value().assignment;
      std::string line = DocIdText(AssignmentTerm::feature_id(a.terms[a.primary_term])) + ":";
      for (const AssignmentTerm& t : a.terms) line += " " + AssignmentTermDebugString(t);
      out.push_back(line);
    }
    return out;
  }

  RegionSearch region_;
  std::unique_ptr<InvertedIndex> index_;
  std::unique_ptr<FeatureSourceCache> features_;
  std::unique_ptr<carmo::quality::scoring::viewport::CompactModel> model_ =
      carmo::quality::scoring::viewport::LoadCompactModel();
  carmo::quality::scoring::viewport::ModelViewportMaker viewports_{model_.get()};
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
      // A house number on a street: the house, anchored at its street (the
      // number read as a bare pattern anchors nowhere and is dropped).
      {"5 oak avenue", false, {"0:1:3: *DOC(0:1:3, 5) DOC(0:1:1, oak)"}},
      {"oak avenue 5", false, {"0:1:3: DOC(0:1:1, oak) *DOC(0:1:3, 5)"}},
      {"20 broadway", false, {"1:0:4: *DOC(1:0:4, 20) DOC(1:0:2, broadway)"}},
      {"5000 oak avenue", false, {}},
      // A place's name with its address: the number read relative to it.
      {"central tower 12 main street", false, {"0:0:4: *DOC(0:0:4, central tower) REL_NUM DOC(0:0:2, main)"}},
      // The place at a house number.
      {"12 main street", false, {"0:0:4: *DOC(0:0:4, 12) DOC(0:0:2, main)"}},
      // A premise goes with a street address only, on either side of it;
      // with a place's name it reads as nothing.
      {"suite 100 main street", false, {"0:0:2: REGEXP_PREMISE *DOC(0:0:2, main)"}},
      {"main street suite 100", false, {"0:0:2: *DOC(0:0:2, main) REGEXP_PREMISE"}},
      {"suite 100 central tower", false, {}},
      {"central tower", false, {"0:0:4: *DOC(0:0:4, central tower)"}},
      {"62565 shelbyville", false, {"1:0:5: *DOC(1:0:5, 62565) DOC(1:0:1, shelbyville)"}},
      {"cafe springfield",
       false,
       {"0:0:8: *DOC(0:0:8, cafe) DOC(0:0:1, springfield)", "0:0:9: *DOC(0:0:9, cafe) DOC(0:0:1, springfield)"}},
      {"cafe springfield",
       true,
       {"0:0:8: *DOC(0:0:8, cafe) DOC(0:0:1, springfield)", "0:0:9: *DOC(0:0:9, cafe) DOC(0:0:1, springfield)"}},
      {"main street springfield", false, {"0:0:2: *DOC(0:0:2, main) DOC(0:0:1, springfield)"}},
      {"broadway shelbyville", false, {"1:0:2: *DOC(1:0:2, broadway) DOC(1:0:1, shelbyville)"}},
      // A name is one term over its words: the region holds "central tower"
      // whole, but no "blue cup cafe".
      {"blue cup cafe", false, {}},
      {"lake", false, {"1:1:3: *DOC(1:1:3, lake)", "1:1:4: *DOC(1:1:4, lake)"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Search(c.text, c.with_categories), c.results) << c.text << " " << c.with_categories;
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
