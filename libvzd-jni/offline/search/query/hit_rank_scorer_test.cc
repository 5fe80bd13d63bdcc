/*
 * Exercises the hit rank scorer end to end: fake features and viewports go into the factory,
 * hand-built assignments into the scorer it makes, and each part of the returned details is
 * compared with a sum written out in the test. The fakes are borrowed by pointer, so a test can
 * change a viewport setting between two scorers. Pruning is checked on score details filled in
 * directly, without scoring first. The last test covers the assignment helpers that the scorer's
 * choice of main feature rests on. Doubles are compared exactly throughout, so the order of
 * additions in an expected value matters.
 */
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/query/scorer.h"
#include "offline/search/query/testing/fake_features.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr DocId kMain = 11, kRelated = 12, kOther = 13;

// A fixed score per feature and a fixed distance.
class FakeViewport : public Viewport {
 public:
  // The scores map must hold each document that will be scored, because the lookup has no default.
  FakeViewport(std::map<DocId, double> scores, double distance_km)
      : scores_(std::move(scores)), distance_km_(distance_km) {}
  // at() fails on a document that is not in the map. The maker below lists kMain alone, so scoring
  // the viewport for a related feature would break the test instead of passing unnoticed.
  double Score(const Feature& feature) const override { return scores_.at(feature.GetDocId()); }
  double DistanceKm(const SpherixLatLng&) const override { return distance_km_; }

 private:
  std::map<DocId, double> scores_;
  double distance_km_;
};

// Hands out viewports with different scores and distances for camera and area, so that an expected
// value shows which of the two was used.
class FakeViewportMaker : public ViewportMaker {
 public:
  // Read from the field on each call, which lets a test switch the model off after the factory has
  // been built.
  bool HasModel() const override { return has_model; }
  std::unique_ptr<Viewport> FromCamera(const carmo_shared::geom::Camera& camera) override {
    // Only the latitude is recorded. That is enough to tell which request's camera arrived and how
    // many camera viewports were made.
    cameras.push_back(camera.location().lat_degrees());
    return std::make_unique<FakeViewport>(std::map<DocId, double>{{kMain, camera_score}}, camera_km);
  }
  std::unique_ptr<Viewport> Create(const SpherixLatLngRect& area) override {
    // An empty area gives no viewport at all, and the scorer has to cope with the null.
    if (area.IsEmpty()) return nullptr;
    return std::make_unique<FakeViewport>(std::map<DocId, double>{{kMain, area_score}}, area_km);
  }
  bool has_model = true;
  double camera_score = 0.3, camera_km = 12.5, area_score = 0.7, area_km = 3.0;
  std::vector<double> cameras;
};

// A direct term names the matched document itself, while a term with direct false stands for a
// related document and cannot supply the main feature.
AssignmentTerm Doc(DocId doc, const std::string& name, bool direct = true, bool prefix = false) {
  DocTerm t;
  t.doc_id = doc;
  t.name = name;
  t.direct = direct;
  t.prefix = prefix;
  return AssignmentTerm::Doc(t);
}

AssignmentTerm Cat(DocId doc, float value) {
  CategoryTerm t;
  t.doc_id = doc;
  // The term carries the bits of the float, not a converted number, so they are copied unchanged.
  // Assigning the float would turn 0.375 into 0.
  memcpy(&t.value, &value, sizeof(value));
  return AssignmentTerm::Category(t);
}

AssignmentTerm Range(DocId doc, int32_t number) {
  RangeTerm t;
  t.doc_id = doc;
  t.number = number;
  return AssignmentTerm::Range(t);
}

// Members are initialized in order of declaration, so the factory comes last: it takes the
// addresses of the two fakes and is destroyed before them.
class HitRankScorerTest : public testing::Test {
 protected:
  // Runs after the factory has been made, so the factory holds a pointer to a source that is still
  // empty and finds these features only through later lookups. The main and related features get
  // different scores, 0.1 and 0.6, to show whose rank is subtracted.
  HitRankScorerTest() {
    FakeFeature* main = features_.Add(kMain);
    main->score = 0.1;
    main->names = {{"main", {0.5f, 0.75f, 0.75f}}, {"mainz", {0.9f}}};
    FakeFeature* related = features_.Add(kRelated);
    related->score = 0.6;
    related->names = {{"main", {0.25f}}};
    features_.Add(kOther)->names = {{"x", {0.125f}}};
  }

  // Leaving out the camera leaves the field unset in the request; leaving out the area passes an
  // empty rectangle, for which the fake maker returns null.
  std::unique_ptr<Scorer> SearchScorer(bool camera, bool area) {
    vzd::TarvexSearchRequestProto request;
    if (camera) request.mutable_camera()->mutable_location()->set_lat_degrees(8);
    return factory_->CreateSearchScorer(request, area ? Area() : SpherixLatLngRect::Empty());
  }
  // The size is of no account, since the fake maker looks only at whether the rectangle is empty.
  static SpherixLatLngRect Area() { return SpherixLatLngRect::FromPoint(SpherixLatLng(0.1, 0.2)).Expanded(SpherixLatLng(1e-4, 1e-4)); }

  // ASSERT macros need a void function, so a failed score is reported with EXPECT and default
  // details are returned to let the caller go on.
  ScoreDetails Score(Scorer* scorer, const std::vector<AssignmentTerm>& terms,
                     AssignmentResult result = MakePlainAssignmentResult()) {
    common::StatusOr<ScoreDetails> details = scorer->Score(MakeAssignment(terms, result));
    EXPECT_TRUE(details.ok());
    return details.ok() ? *details : ScoreDetails();
  }

  FakeFeatureSource features_;
  FakeViewportMaker viewports_;
  std::unique_ptr<ScorerFactory> factory_ = MakeHitRankScorerFactory(&features_, &viewports_);
};

TEST_F(HitRankScorerTest, EveryTermWeightAndTheRankPenalty) {
  std::unique_ptr<Scorer> scorer = SearchScorer(false, false);
  // Hit ranks are floats and totals doubles. 0.75f widens exactly, but 0.9f does not equal 0.9,
  // hence the casts in the expected values.
  const double name = static_cast<double>(0.75f);
  // One DOC term: its best hit rank, independent of the rank.
  ScoreDetails one = Score(scorer.get(), {Doc(kMain, "main")});
  EXPECT_EQ(one.hit_rank_score, name);
  EXPECT_EQ(one.total, name);
  EXPECT_EQ(one.viewport_score, 0);
  // With neither camera nor area there is no distance to measure, and this large value stands in
  // its place.
  EXPECT_EQ(one.distance_km, 1000000.0);
  EXPECT_EQ(one.category_mix, 0);
  // A prefix gathers the extensions.
  EXPECT_EQ(Score(scorer.get(), {Doc(kMain, "mai", true, true)}).hit_rank_score, static_cast<double>(0.9f));

  // The long literals are exact doubles. Shortening 0.010000000000000009 to 0.01 would make the
  // comparison fail. The last row shows that a type outside the listed ones weighs 0.51, the same
  // as REL_NUM.
  const struct {
    AssignmentTermType type;
    double weight;
  } plain[] = {
      {REL_NUM, 0.51},
      {REGEXP, 0.010000000000000009},
      {HIGH_PRECISION_POSTAL_CODE, 0.41000000000000003},
      {REGEXP_POSTAL_CODE, 0.10999999999999999},
      {REGEXP_PREMISE, -0.09},
      {STOPWORD, 0.010000000000000009},
      {REGEXP_SUB_PREMISE, -0.39},
      {static_cast<AssignmentTermType>(42), 0.51},
  };
  for (const auto& c : plain) {
    ScoreDetails two = Score(scorer.get(), {Doc(kMain, "main"), AssignmentTerm::Plain(c.type)});
    // The rank of the main feature, 0.1, is subtracted once for every term after the first. For
    // REL_NUM that gives 0.75 + 0.51 - 0.1 = 1.16, and for REGEXP_SUB_PREMISE 0.75 - 0.39 - 0.1 =
    // 0.26.
    EXPECT_EQ(two.hit_rank_score, name + c.weight - 1.0 * 0.1) << c.type;
  }
  // Each further term subtracts the rank once more.
  ScoreDetails three =
      Score(scorer.get(), {Doc(kMain, "main"), AssignmentTerm::Plain(STOPWORD), AssignmentTerm::Plain(REL_NUM)});
  EXPECT_EQ(three.hit_rank_score, name + 0.010000000000000009 + 0.51 - 2.0 * 0.1);

  // A CAT term weighs its float; mixed with a DOC term the mix is 2.
  ScoreDetails cat = Score(scorer.get(), {Cat(kOther, 0.375f)});
  EXPECT_EQ(cat.hit_rank_score, 0.375);
  // The mix is 0 without a category term, 1 when category terms stand alone, and 2 when a DOC or
  // RANGE term joins them. Prune depends on this value.
  EXPECT_EQ(cat.category_mix, 1);
  EXPECT_EQ(Score(scorer.get(), {Cat(kOther, 0.375f), Doc(kMain, "main")}).category_mix, 2);
  EXPECT_EQ(Score(scorer.get(), {Cat(kOther, 0.375f), Range(kMain, 5)},
                  MakeRangeAssignmentResult(RangeMatch())).category_mix, 2);
}

TEST_F(HitRankScorerTest, RelatedNamesAndTheMainFeaturesRank) {
  std::unique_ptr<Scorer> scorer = SearchScorer(false, false);
  // The related document's names weigh its term; the rank is the main
  // feature's (the first direct term).
  ScoreDetails details = Score(scorer.get(), {Doc(kRelated, "main", false), Doc(kMain, "main")});
  // 0.25 + 0.75 - 0.1 = 0.9. Taking the rank from the related feature would subtract 0.6 and give
  // 0.4.
  EXPECT_EQ(details.hit_rank_score, static_cast<double>(0.25f) + static_cast<double>(0.75f) - 0.1);
}

// An exact range starts at 0.51 and an inexact one at about 0.01. Quality 0, 1 and 2 then cost
// 0.4, 0.2 and 0.15, while 3 and 7 cost nothing. An exact match of quality 1 ends at 0.31, an
// inexact one of quality 2 at about -0.14, so a weight may be negative. With a single term there
// is no rank penalty to blur the result.
TEST_F(HitRankScorerTest, RangeWeights) {
  std::unique_ptr<Scorer> scorer = SearchScorer(false, false);
  const struct {
    bool inexact;
    int32_t quality;
    double weight;
  } cases[] = {
      {true, 2, 0.010000000000000009 - 0.15}, {false, 3, 0.51},       {false, 0, 0.51 - 0.4},
      {false, 1, 0.51 - 0.2},                 {false, 2, 0.51 - 0.15}, {true, 7, 0.010000000000000009},
  };
  for (const auto& c : cases) {
    RangeMatch range;
    range.inexact = c.inexact;
    range.quality = c.quality;
    EXPECT_EQ(Score(scorer.get(), {Range(kMain, 12)}, MakeRangeAssignmentResult(range)).hit_rank_score, c.weight)
        << c.inexact << " " << c.quality;
  }
}

TEST_F(HitRankScorerTest, FailuresAreCodeTwo) {
  std::unique_ptr<Scorer> scorer = SearchScorer(false, false);
  // In the third case the main feature scores properly and only the related one is unknown, so one
  // bad term fails the whole assignment.
  const std::vector<std::vector<AssignmentTerm>> failing = {
      {Doc(kMain, "nowhere")},                                  // no index name
      {AssignmentTerm::Plain(STOPWORD)},                        // document 0
      {Doc(kMain, "main"), Doc(99, "main", false)},             // unknown document
      {Range(kMain, 3)},                                        // RANGE with a plain result
  };
  for (const auto& terms : failing) {
    common::StatusOr<ScoreDetails> details = scorer->Score(MakeAssignment(terms, MakePlainAssignmentResult()));
    ASSERT_FALSE(details.ok());
    EXPECT_EQ(details.status().code(), common::kUnknown);
  }
}

TEST_F(HitRankScorerTest, ViewportFactorsAndDistances) {
  const double name = static_cast<double>(0.75f);
  ScoreDetails both = Score(SearchScorer(true, true).get(), {Doc(kMain, "main")});
  // The camera weighs 1.15 and the area 0.45: 0.345 + 0.315 = 0.66, which is added to the name's
  // 0.75 for a total of 1.41.
  EXPECT_EQ(both.viewport_score, 1.15 * 0.3 + 0.45 * 0.7);
  // When both viewports exist the distance is the area's, not the camera's 12.5. The camera's is
  // used only when there is no area.
  EXPECT_EQ(both.distance_km, 3.0);
  EXPECT_EQ(both.total, name + (1.15 * 0.3 + 0.45 * 0.7));
  ASSERT_EQ(viewports_.cameras, std::vector<double>{8});

  ScoreDetails camera_only = Score(SearchScorer(true, false).get(), {Doc(kMain, "main")});
  EXPECT_EQ(camera_only.viewport_score, 1.15 * 0.3);
  EXPECT_EQ(camera_only.distance_km, 12.5);

  ScoreDetails area_only = Score(SearchScorer(false, true).get(), {Doc(kMain, "main")});
  EXPECT_EQ(area_only.viewport_score, 0.45 * 0.7);
  EXPECT_EQ(area_only.distance_km, 3.0);

  // Without a model no camera viewport is made; the area viewport still is.
  viewports_.has_model = false;
  // The two earlier camera scorers each recorded latitude 8. Without clearing, the check for an
  // empty list could not pass.
  viewports_.cameras.clear();
  vzd::TarvexSuggestRequestProto suggest;
  // Touching the field makes the camera present, so the missing model is the only reason left for
  // making no camera viewport.
  suggest.mutable_camera();
  ScoreDetails no_model = Score(factory_->CreateSuggestScorer(suggest, Area()).get(), {Doc(kMain, "main")});
  EXPECT_TRUE(viewports_.cameras.empty());
  EXPECT_EQ(no_model.viewport_score, 0.45 * 0.7);
  viewports_.has_model = true;
  vzd::TarvexPlaceDetailsRequestProto details;
  details.mutable_camera()->mutable_location()->set_lat_degrees(4);
  Score(factory_->CreatePlaceDetailsScorer(details, SpherixLatLngRect::Empty()).get(), {Doc(kMain, "main")});
  // Nothing was recorded since the list was cleared, so the single 4 comes from the place details
  // request.
  EXPECT_EQ(viewports_.cameras, std::vector<double>{4});
}

// Copied as it stands into score details. The total need not equal hit rank plus viewport part,
// which makes a recomputed total easy to tell from an untouched one.
struct PruneEntry {
  double total;
  double hit_rank_score;
  double distance_km;
  int32_t category_mix;
};

struct PruneCase {
  const char* name;
  bool suggest;
  std::vector<PruneEntry> entries;
  std::vector<int> kept;        // indices into entries
  std::vector<double> totals;   // totals of the kept entries after Prune
};

// Prune takes one of three paths: the 0.05 cut, the rescoring with a distance cut, or no change.
TEST(HitRankScorerPruneTest, Cases) {
  const double v = 0.125;  // viewport part of every entry
  // In the rescored case each total becomes a quarter of the hit rank score plus the viewport
  // part, so the first is 0.25 * 0.8 + 0.125 = 0.325. The entries at 60 and 70 km go, exactly 50
  // km stays, and so does 1000000, the value for no known distance. In the case with three of mix
  // 1, a fourth such entry ranks sixth and does not count as a leader. The odd margin
  // 0.05000000074505806 is 0.05f widened to double.
  const PruneCase cases[] = {
      {"within 0.05 of the best; an equal margin is kept",
       false,
       {{1.0, 1.0 - v, 1, 0}, {0.95, 0.95 - v, 1, 0}, {1.0 - 0.05000000074505806, 0, 1, 0}, {0.9, 0, 1, 0}},
       {0, 1, 2},
       {1.0, 0.95, 1.0 - 0.05000000074505806}},
      {"suggest scorers cut nothing", true, {{1.0, 0, 1, 0}, {0.1, 0, 1, 0}}, {0, 1}, {1.0, 0.1}},
      {"four category readings of mix 1: rescored, cut at 50 km",
       false,
       {{1.0, 0.8, 10, 1}, {0.9, 0.6, 60, 1}, {0.8, 0.4, 1000000.0, 1}, {0.7, 0.2, 50, 1}, {0.6, 0.1, 5, 0},
        {0.1, 0.05, 70, 0}},
       {0, 2, 3, 4},
       {0.25 * 0.8 + v, 0.25 * 0.4 + v, 0.25 * 0.2 + v, 0.25 * 0.1 + v}},
      {"two of mix 1 and two of mix 2: nothing changes",
       false,
       {{1.0, 0, 60, 1}, {0.9, 0, 60, 1}, {0.8, 0, 60, 2}, {0.7, 0, 60, 2}, {0.1, 0, 60, 0}},
       {0, 1, 2, 3, 4},
       {1.0, 0.9, 0.8, 0.7, 0.1}},
      {"three of mix 1 among the leaders: the 0.05 cut",
       false,
       {{1.0, 0, 60, 1}, {0.99, 0, 60, 1}, {0.98, 0, 60, 1}, {0.7, 0, 60, 0}, {0.6, 0, 60, 0}, {0.5, 0, 60, 1}},
       {0, 1, 2},
       {1.0, 0.99, 0.98}},
      {"an empty set", false, {}, {}, {}},
  };
  FakeFeatureSource features;
  FakeViewportMaker viewports;
  std::unique_ptr<ScorerFactory> factory = MakeHitRankScorerFactory(&features, &viewports);
  for (const PruneCase& c : cases) {
    std::unique_ptr<Scorer> scorer =
        c.suggest ? factory->CreateSuggestScorer(vzd::TarvexSuggestRequestProto(), SpherixLatLngRect::Empty())
                  : factory->CreateSearchScorer(vzd::TarvexSearchRequestProto(), SpherixLatLngRect::Empty());
    std::vector<ScoreDetails> details;
    for (const PruneEntry& e : c.entries) {
      ScoreDetails d;
      d.total = e.total;
      d.hit_rank_score = e.hit_rank_score;
      d.viewport_score = v;
      d.distance_km = e.distance_km;
      d.category_mix = e.category_mix;
      details.push_back(d);
    }
    std::vector<ScoreDetails*> set;
    // Pointers are taken only once the vector is complete, because a push_back that reallocates
    // would leave them dangling.
    for (ScoreDetails& d : details) set.push_back(&d);
    ASSERT_TRUE(scorer->Prune(&set).ok()) << c.name;
    std::vector<int> kept;
    std::vector<double> totals;
    for (size_t i = 0; i < details.size(); ++i) {
      // Entries are found by address, so the order Prune leaves in the set is not tested. Totals
      // are read from the details themselves, where rescoring writes through the pointers.
      if (std::find(set.begin(), set.end(), &details[i]) == set.end()) continue;
      kept.push_back(static_cast<int>(i));
      totals.push_back(details[i].total);
    }
    EXPECT_EQ(kept, c.kept) << c.name;
    EXPECT_EQ(totals, c.totals) << c.name;
  }
}

TEST(AssignmentTest, PrimaryTermHelpersAndRangePreference) {
  const std::vector<AssignmentTerm> terms = {AssignmentTerm::Plain(STOPWORD), Doc(5, "a", false), Cat(6, 1.0f),
                                             Range(7, 3)};
  // The plain term has no document and the DOC term is not direct, so the category term at index 2
  // is the first that qualifies.
  EXPECT_EQ(MakeAssignment(terms, MakePlainAssignmentResult()).primary_term, 2);
  // With no direct term the index falls back to 0, whose feature id here is 0 as well. This is the
  // "document 0" failure of the scorer test.
  EXPECT_EQ(MakeAssignment({AssignmentTerm::Plain(STOPWORD)}, MakePlainAssignmentResult()).primary_term, 0);
  EXPECT_FALSE(AssignmentTerm::HasFeatureId(terms[0]));
  EXPECT_EQ(AssignmentTerm::feature_id(terms[0]), 0u);
  EXPECT_EQ(AssignmentTerm::feature_id(terms[1]), 5u);
  EXPECT_EQ(AssignmentTerm::feature_id(terms[2]), 6u);
  EXPECT_EQ(AssignmentTerm::feature_id(terms[3]), 7u);
  EXPECT_TRUE(AssignmentTerm::HasFeatureId(terms[3]));
  EXPECT_TRUE(AssignmentTerm::IsDirect(terms[3]));
  EXPECT_FALSE(AssignmentTerm::HasFeatureId(AssignmentTerm::Plain(static_cast<AssignmentTermType>(-1))));

  RangeMatch base;
  base.quality = 2;
  base.text = "12";
  // Each copy differs from base in one field, so each comparison below tests one criterion by
  // itself.
  RangeMatch inexact = base, better = base, secondary = base, longer = base;
  inexact.inexact = true;
  better.quality = 3;
  secondary.secondary = true;
  longer.text = "12a";
  EXPECT_TRUE(RangeMatchBetter(base, inexact));
  EXPECT_TRUE(RangeMatchBetter(better, base));
  EXPECT_TRUE(RangeMatchBetter(base, secondary));
  EXPECT_TRUE(RangeMatchBetter(base, longer));
  // The comparison is strict: equal matches are not better than each other.
  EXPECT_FALSE(RangeMatchBetter(base, base));
  EXPECT_FALSE(RangeMatchBetter(inexact, base));
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
