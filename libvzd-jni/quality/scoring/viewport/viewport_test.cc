/*
 * Tests the viewport scorer from its numeric helpers up to its use in the hit-rank scorer factory.
 * Expected scores are rebuilt from model rows with the same float narrowing and order of addition
 * as in Score, which is why they can be compared exactly. The hand-made rectangles are centred on
 * the equator, where sides in radians translate directly into distances. One sweep over all levels
 * checks properties of the built-in model, so new model data can fail it with the code unchanged.
 */
#include "quality/scoring/viewport/viewport.h"

#include <cmath>

#include "gtest/gtest.h"
#include "offline/search/query/testing/fake_features.h"
#include "quality/scoring/viewport/viewport_math.h"
#include "shared/viewport/camera_generator_impl.h"

namespace carmo {
namespace quality {
namespace scoring {
namespace viewport {
namespace {

using carmo_vzd_offline::search::AssignmentTerm;
using carmo_vzd_offline::search::DocTerm;
using carmo_vzd_offline::search::FakeFeature;
using carmo_vzd_offline::search::FakeFeatureSource;
using carmo_vzd_offline::search::ZoomEase;

constexpr double kEarthRadiusKm = 6371.01;

// About 64 km square at the equator: level 7.
SpherixLatLngRect Square() { return SpherixLatLngRect::FromCenterSize(SpherixLatLng(0, 0), SpherixLatLng(0.01, 0.01)); }

// Sets the fields that Viewport::Function sets, apart from the key text, so a lookup with this
// bucket finds the entries that scoring uses.
ViewportBoostBucket RegionBucket(int level) {
  ViewportBoostBucket b;
  b.set_flag(false);
  b.set_category(ViewportBoostBucket::CATEGORY_REGION);
  b.set_level(level);
  return b;
}

TEST(ViewportLevelTest, FinestLevelWhoseCellsExceedHalfTheArea) {
  EXPECT_EQ(ViewportLevel(Square()), 7);
  // The area is 1e-8, and level 12 cells average 1.2e-7, so the first level tried already fits.
  // The full sphere is the other end: half of it, 6.28, exceeds even the level 1 average of 0.52.
  EXPECT_EQ(ViewportLevel(SpherixLatLngRect::FromCenterSize(SpherixLatLng(0, 0), SpherixLatLng(1e-4, 1e-4))), 12);
  EXPECT_EQ(ViewportLevel(SpherixLatLngRect::Full()), 0);
}

TEST(LogDistanceTest, LogarithmToTheBaseOfTheFloat1105AboveOneKilometre) {
  // Ties the constant to the float 1.105f. The double 1.105 has a slightly different logarithm and
  // would fail this exact comparison.
  EXPECT_EQ(std::log(static_cast<double>(1.105f)), 0.0998453522307896);
  EXPECT_EQ(LogDistance(0.99 / kEarthRadiusKm), 0);
  EXPECT_EQ(LogDistance(0), 0);
  // 1.105 to the power of 10 is about 2.71 km and should give 10. The tolerance covers float
  // rounding and the double base used here.
  EXPECT_NEAR(LogDistance(std::pow(1.105, 10) / kEarthRadiusKm), 10, 1e-4);
  EXPECT_NEAR(LogDistance(1000 / kEarthRadiusKm), std::log(1000.0) / 0.0998453522307896, 1e-3);
}

TEST(BoostCategoryTest, FromTheTypeHierarchy) {
  // The flag wins over the type: 33 alone would give 3.
  EXPECT_EQ(BoostCategory(true, 33), 1);
  EXPECT_EQ(BoostCategory(false, 9), 2);  // a cached place
  // Four bits are shifted off per step: 0x1A becomes 1, 0x9A3 becomes 0x9A and then 9, and 0x215
  // becomes 0x21, which is 33. Type 5 shifts to 0 and meets none of the three.
  EXPECT_EQ(BoostCategory(false, 0x1A), 2);
  EXPECT_EQ(BoostCategory(false, 0x9A3), 2);
  EXPECT_EQ(BoostCategory(false, 0x215), 3);
  EXPECT_EQ(BoostCategory(false, 5), 0);
}

TEST(ZoomEaseTest, FromOneToOnePointSeven) {
  EXPECT_EQ(ZoomEase(1024, 2560, 1024), 1.0);
  EXPECT_EQ(ZoomEase(1024, 2560, 2560), 1.7);
  // Inputs before a or after b are limited to the ends of the curve, so 100 gives the start value
  // and 9000 the end value.
  EXPECT_EQ(ZoomEase(1024, 2560, 100), 1.0);
  EXPECT_EQ(ZoomEase(1024, 2560, 9000), 1.7);
  // Halfway, t = 0.5 and the curve is 10/8 + 6/32 - 15/16 = 0.5, so the result is 1 + 0.7 * 0.5 =
  // 1.35.
  EXPECT_NEAR(ZoomEase(0, 2, 1), 1.35, 1e-15);
}

class ViewportTest : public testing::Test {
 protected:
  const CompactModel* model() const { return model_.get(); }
  std::unique_ptr<CompactModel> model_ = LoadCompactModel();
};

TEST_F(ViewportTest, CreateRefusesAnEmptyRectangle) {
  // The latitude interval runs from 0.2 down to 0.1; with its low end above its high end it is
  // empty, and so is the rectangle.
  EXPECT_EQ(Viewport::Create(model(), SpherixLatLngRect(SpherixLineInterval(0.2, 0.1), SpherixCircleInterval(0, 1))),
            nullptr);
  ASSERT_NE(Viewport::Create(model(), Square()), nullptr);
  EXPECT_EQ(Viewport::Create(model(), Square())->rect(), Square());
}

TEST_F(ViewportTest, InsideAddsTheInsideScoreOutsideTheSigmoid) {
  const Viewport viewport(model(), Square());
  FakeFeature place;
  // Type 9 gives category 2, and the square is at level 7, so the row in use is "7Rc".
  place.type = 9;
  place.center = SpherixLatLng(0.001, 0.001);
  const float base = static_cast<float>(-0.00113058);
  EXPECT_EQ(viewport.Score(place), static_cast<double>(base + static_cast<float>(0.116226)));

  // Outside: the log-distance beyond the viewport's radius, into 7Rc's sigmoid.
  place.center = SpherixLatLng(0.2, 0.0);
  const float x = LogDistance(0.2) - LogDistance(std::sqrt(Square().Area() / M_PI));
  // With x at 0 the test could not tell a correct distance from one that Score had raised to 0.
  ASSERT_GT(x, 0);
  const float sigmoid = EvaluateSigmoid(model()->at("7Rc").outside_sigmoid(), x);
  EXPECT_EQ(viewport.Score(place), static_cast<double>(base + sigmoid));
  // DistanceKm measures to the nearest edge, so half the square's height, 0.005, comes off. Score
  // measures from the centre instead.
  EXPECT_NEAR(viewport.DistanceKm(place.center), (0.2 - 0.005) * kEarthRadiusKm, 1e-6);
  EXPECT_EQ(viewport.DistanceKm(SpherixLatLng(0, 0)), 0);
}

TEST_F(ViewportTest, NearTheCentreOfASmallViewportTheInputIsZero) {
  // 100 m square, level 12: no 12Ac sigmoid input beyond 0 under 1 km.
  const SpherixLatLngRect small = SpherixLatLngRect::FromCenterSize(SpherixLatLng(0, 0), SpherixLatLng(1.5e-5, 1.5e-5));
  const Viewport viewport(model(), small);
  FakeFeature shop;
  // Type 7 falls under none of the special types, so its category is 0, the letter 'A'.
  shop.type = 0x7;
  // Outside the square, whose half side is 7.5e-6, yet within 1 km. Both logarithms are 0, and so
  // is their difference.
  shop.center = SpherixLatLng(5e-5, 0);  // 320 m away
  ViewportBoostBucket any = RegionBucket(12);
  any.set_category(ViewportBoostBucket::CATEGORY_ANY);
  // Goes through LookupFunction rather than at(), so the expected value takes the same fallbacks
  // as Score if "12Ac" lacks a field.
  const float base = static_cast<float>(LookupFunction(model(), any, ModelField::kBaseScore).base_score());
  const float at_zero = EvaluateSigmoid(LookupFunction(model(), any, ModelField::kOutsideSigmoid).outside_sigmoid(), 0);
  EXPECT_EQ(viewport.Score(shop), static_cast<double>(base + at_zero));
}

TEST_F(ViewportTest, CityLevelsWithoutTheirOwnFieldsUseTheGeneralCityFunction) {
  // Level 8 (about 16 to 64 km^2... here 0.004 rad square), category C.
  const SpherixLatLngRect rect = SpherixLatLngRect::FromCenterSize(SpherixLatLng(0, 0), SpherixLatLng(0.004, 0.004));
  // A close case: half the area is just under 8.0e-6 and level 9 cells average 7.99e-6, so level 9
  // narrowly fails. A slightly smaller square would be level 9.
  ASSERT_EQ(ViewportLevel(rect), 8);
  const Viewport viewport(model(), rect);
  FakeFeature town;
  town.type = 0x21;
  town.center = SpherixLatLng(0, 0);
  // The two parts come from different entries: "8Cc" has a base score but no inside score, so the
  // latter falls back to "Cc". Fields are looked up one by one, not as a whole function.
  EXPECT_EQ(viewport.Score(town), static_cast<double>(static_cast<float>(model()->at("8Cc").base_score()) +
                                                      static_cast<float>(model()->at("Cc").inside_score())));
}

// The shape of the built-in model at every level, for features inside the
// view and at distances out to 10,000 km: none scores more outside than
// inside, and a town never falls so far behind a place, street or local
// feature at the same spot that the ranking's 0.05 cut (on 1.15 times the
// score) would drop it from a query naming it.
TEST_F(ViewportTest, AtEveryLevelATownKeepsUpAndNothingGainsByLyingOutside) {
  const uint32_t kTown = 0x21;
  // By category these are 2, 2, 0 and 1, so together with the town's 3 all four categories are
  // covered.
  const std::vector<uint32_t> others = {0x11A, 9, 0xB1, 0xD4};
  for (int level = 0; level <= 12; ++level) {
    // A square of the level's average cell area (the whole sphere for 0).
    const double side = std::sqrt(4 * M_PI / 6 / std::pow(4.0, level));
    const SpherixLatLngRect rect = level == 0 ? SpherixLatLngRect::Full()
                                              : SpherixLatLngRect::FromCenterSize(SpherixLatLng(0, 0),
                                                                                  SpherixLatLng(side, side));
    ASSERT_EQ(ViewportLevel(rect), level);
    const Viewport viewport(model(), rect);
    const auto score = [&](uint32_t type, double km) {
      FakeFeature f;
      f.type = type;
      // Distances are counted north from the upper edge, with 0 meaning the centre. The cap at pi
      // / 2 keeps the latitude on the sphere; at level 0 the rectangle is full, so such points
      // remain inside.
      const double lat = km == 0 ? 0 : rect.lat().GetLength() / 2 + km / kEarthRadiusKm;
      f.center = SpherixLatLng(std::min(lat, M_PI_2), 0);
      return viewport.Score(f);
    };
    for (uint32_t type : others) {
      // Runs through 0, 1, 1.3, 1.69 and so on. The step from 0 to 1 is made by hand, since
      // multiplying 0 would not move on.
      for (double km = 0; km <= 10000; km = km < 1 ? 1 : km * 1.3) {
        SCOPED_TRACE(testing::Message() << "level " << level << " type " << type << " at " << km << " km");
        EXPECT_LE(score(type, km), score(type, 0) + 1e-7);
        EXPECT_LT(1.15 * (score(type, km) - score(kTown, km)), 0.05);
      }
    }
  }
}

TEST_F(ViewportTest, WithoutAModelEveryScoreIsZero) {
  const Viewport viewport(nullptr, Square());
  FakeFeature place;
  // Lies outside the square, so this takes the sigmoid branch: with a null model both the base
  // score and the all-zero sigmoid give 0.
  place.center = SpherixLatLng(0.3, 0.3);
  EXPECT_EQ(viewport.Score(place), 0);
  ModelViewportMaker maker(nullptr);
  EXPECT_FALSE(maker.HasModel());
  EXPECT_TRUE(ModelViewportMaker(model()).HasModel());
}

TEST_F(ViewportTest, CameraViewportsShowTheCamerasArea) {
  carmo_shared::geom::Camera camera;
  camera.mutable_location()->set_lat_degrees(10);
  camera.mutable_location()->set_lng_degrees(20);
  camera.mutable_location()->set_altitude_meters(2000);
  camera.mutable_size()->set_width(800);
  camera.mutable_size()->set_height(600);
  camera.set_fov_degrees(30);
  const Viewport viewport(model(), camera);
  EXPECT_EQ(viewport.rect(), carmo_shared::viewport::VisibleRect(camera));
  EXPECT_TRUE(viewport.rect().Contains(SpherixLatLng::FromDegrees(10, 20)));
  EXPECT_EQ(viewport.DistanceKm(SpherixLatLng::FromDegrees(10, 20)), 0);

  // A camera without size shows nothing; no distance is measured to it.
  camera.clear_size();
  // The constructor takes the empty rectangle without complaint, where Create would return null.
  const Viewport nothing(model(), camera);
  EXPECT_TRUE(nothing.rect().IsEmpty());
  EXPECT_EQ(nothing.DistanceKm(SpherixLatLng::FromDegrees(10, 20)), carmo_vzd_offline::search::kNoViewportDistanceKm);
}

TEST_F(ViewportTest, TheScorerFactoryWeighsTheCameraViewport) {
  FakeFeatureSource features;
  FakeFeature* main = features.Add(7);
  main->names = {{"main", {0.5f}}};
  main->type = 9;
  main->center = SpherixLatLng::FromDegrees(10.01, 20.0);
  ModelViewportMaker maker(model());
  auto factory = carmo_vzd_offline::search::MakeHitRankScorerFactory(&features, &maker);
  vzd::TarvexSearchRequestProto request;
  carmo_shared::geom::Camera* camera = request.mutable_camera();
  camera->mutable_location()->set_lat_degrees(10);
  camera->mutable_location()->set_lng_degrees(20);
  camera->mutable_location()->set_altitude_meters(5000);
  camera->mutable_size()->set_width(800);
  camera->mutable_size()->set_height(600);
  camera->set_fov_degrees(30);
  // No area is passed here, so the viewport has to come from the camera in the request.
  auto scorer = factory->CreateSearchScorer(request, SpherixLatLngRect::Empty());
  DocTerm term;
  term.doc_id = 7;
  term.name = "main";
  term.direct = true;
  auto details = scorer->Score(carmo_vzd_offline::search::MakeAssignment(
      {AssignmentTerm::Doc(term)}, carmo_vzd_offline::search::MakePlainAssignmentResult()));
  ASSERT_TRUE(details.ok());
  const double expected = Viewport(model(), *camera).Score(*main);
  // Guards the next comparison, which would also hold if both sides were 0 because no model was
  // used.
  EXPECT_NE(expected, 0);
  // The scorer multiplies the viewport score by 1.15 but passes the distance on unweighted.
  EXPECT_EQ(details->viewport_score, 1.15 * expected);
  EXPECT_EQ(details->distance_km, Viewport(model(), *camera).DistanceKm(main->center));
}

}  // namespace
}  // namespace viewport
}  // namespace scoring
}  // namespace quality
}  // namespace carmo
