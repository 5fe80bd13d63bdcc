/*
 * Checks the overlay renderer's arrow anchor, the arrow or rail that a click finds, the rail
 * search and the route arrow's angles. The fixture's provider gets a pointer to photo_, so a test
 * changes the primary photo by assigning photo_. The rail tests keep a fixed order: store Update,
 * answer to its request, store Update again, then the graph's Update, which reads neighbours from
 * the store.
 */
#include "render/photo/overlay/overlay_renderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/photo/overlay/testing_photos.h"

namespace vzd_photo {
namespace overlay {
namespace {

using swipe::TestVertex;

constexpr double kPi = 3.141592653589793;

// Member order matters: context_ and photo_ are declared before overlays_, which gets their
// addresses, so they are built first and destroyed last.
class OverlayTest : public ::testing::Test {
 protected:
  OverlayTest() : overlays_(true, &context_, std::make_unique<FixedProvider>(&photo_)) {}

  api::RenderOptions Options(float arrows, float rails) {
    api::RenderOptions o;
    o.set_nav_arrow_alpha(arrows);
    o.set_rail_alpha(rails);
    o.set_rail_width(0.5f);
    return o;
  }

  api::PlatformContext context_;
  std::shared_ptr<const pano::Metadata> photo_;
  OverlayRenderer overlays_;
};

TEST_F(OverlayTest, ArrowsShareTheAnchorBelowTheView) {
  photo_ = std::make_shared<pano::Metadata>(PhotoAt(Metres("o", 0, 0), 40));
  const math::CameraView camera(CameraAt(Metres("o", 0, 0), 40, 90));
  const PhotoFrame frame(*photo_, camera);
  const math::Vector3 p = ArrowAnchor(frame.view);
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, 1.9, 1e-6);
  EXPECT_NEAR(p.z, -1, 1e-6);
}

TEST_F(OverlayTest, TheArrowHitFartherAlongTheRayWins) {
  // Pitched up so that the anchor lies at eye height: the chevrons of bearing
  // 0 and 180 then sit 2.75 m and 1.55 m ahead on the ray straight ahead.
  api::Photo message = PhotoAt(Metres("o", 0, 0));
  auto* near = message.add_nav_arrows();
  near->mutable_target()->set_id("near");
  near->mutable_target()->set_type(api::PhotoId::TYPE_2);
  near->set_bearing(180);
  auto* far = message.add_nav_arrows();
  far->mutable_target()->set_id("far");
  far->mutable_target()->set_type(api::PhotoId::TYPE_2);
  far->set_bearing(0);
  message.add_nav_arrows()->set_bearing(0);  // no target: never hit
  photo_ = std::make_shared<pano::Metadata>(message);
  const double pitch = std::atan(1 / 1.9);
  const float tilt = static_cast<float>(90 + pitch * 180 / kPi);
  const auto camera = CameraAt(Metres("o", 0, 0), 0, tilt);
  // The level ray leaves below the centre of the raised view: tan(pitch) is 1 / 1.9 = 0.526, so y
  // = 1.526 / 2 * 200 = 152.6 of 200.
  const float y = static_cast<float>((1 + std::tan(pitch)) / 2 * 200);  // straight ahead
  // An arrow is hit only with both mask bit 1 and a nonzero arrow alpha; each of the last three
  // rows takes one of them away.
  struct Case {
    int mask;
    float arrows;
    int type;
  } cases[] = {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}, {2, 1, 0}};
  for (const Case& c : cases) {
    const api::ClickResult r =
        overlays_.FindClickTarget(camera, nullptr, nullptr, c.mask, Options(c.arrows, 0), 100, y);
    EXPECT_EQ(r.type(), c.type) << c.mask << " " << c.arrows;
    if (c.type == 1) {
      EXPECT_EQ(r.photo_id().id(), "far");
    }
  }
  // The distances themselves: t² |dir|², 0 from inside, none behind.
  math::Matrix4 identity;
  // The ray enters the sphere at t = 0.3 with a direction of length 1, so the result is the
  // square, 0.09.
  EXPECT_NEAR(ArrowHitDistance(identity, {{0, 0, 0}, {0, 1, 0}}), 0.3 * 0.3, 1e-12);
  EXPECT_EQ(ArrowHitDistance(identity, {{0, 0.6, 0}, {0, 1, 0}}), 0);
  EXPECT_LT(ArrowHitDistance(identity, {{0, 2, 0}, {0, 1, 0}}), 0);
  EXPECT_LT(ArrowHitDistance(identity, {{0, 0, 0}, {1, 0, 0}}), 0);
}

TEST_F(OverlayTest, RailsAreSearchedToFiftyMetresWithBitSixteen) {
  // o — n runs north under the camera; n — m runs east 30 m ahead.
  const std::vector<TestVertex> v{Metres("o", 0, 0, {1}), Metres("n", 0, 30, {0, 2}),
                                  Metres("m", 12, 30, {1})};
  // This first Update leaves a request pending for the service to answer; the graph comes last
  // because it builds its nodes from the store.
  overlays_.store()->Update({0, 0, 0}, nullptr);
  ASSERT_EQ(overlays_.store()->pending()->state(), swipe::AreaConnectivity::kNew);
  {
    // Answer the pending request as Java would.
    swipe::KeepingConnectivityService service;
    service.Request(const_cast<swipe::AreaConnectivity*>(overlays_.store()->pending()));
    service.Answer("", swipe::MakeArea("k", -1, -1, 1, 1, v, 3));
  }
  overlays_.store()->Update({0, 0, 0}, nullptr);
  photo_ = std::make_shared<pano::Metadata>(PhotoAt(v[0]));
  overlays_.rail_graph()->Update(NodeOf(v[0]));
  const auto message = CameraAt(v[0], 0, 80);
  const math::CameraView camera(message);
  // Where the camera shows the n — m rail 9 m east of n.
  const math::GeoPoint offset = RailOffset(camera, 2.8);
  // Rails are drawn and picked at the photo's position plus this offset, which is -2.45 in
  // altitude for a height of 2.8, so the click point needs it too.
  const math::Vector3 w = math::ToWorld({v[1].lng + 9 * kDegPerMetre + offset.lng,
                                         v[1].lat + offset.lat, offset.alt});
  const math::Vector3 ndc = math::TransformProjected(camera.view_projection(), {w.x, w.y, w.z, 1});
  const float x = static_cast<float>((ndc.x + 1) / 2 * 200), y = static_cast<float>((1 - ndc.y) / 2 * 200);
  // Bit 16 finds the rail 30 m away, also together with 8, while 8 alone does not; rail alpha 0
  // turns the search off.
  struct Case {
    int mask;
    float rails;
    bool hit;
  } cases[] = {{8, 1, false}, {16, 1, true}, {24, 1, true}, {16, 0, false}, {1, 1, false}};
  for (const Case& c : cases) {
    float out_x = 0, out_y = 0;
    const api::ClickResult r =
        overlays_.FindClickTarget(message, &out_x, &out_y, c.mask, Options(0, c.rails), x, y);
    EXPECT_EQ(r.type() == api::ClickResult::RAIL, c.hit) << c.mask;
    if (!c.hit) {
      EXPECT_FALSE(r.has_photo_id());
      continue;
    }
    // Seen from the primary photo o, n is 30 m away and m about 32.3 m (the root of 12² + 30²), so
    // n is the near end, and the view from n along the rail points east, 90.
    EXPECT_EQ(r.photo_id().id(), "n");
    EXPECT_NEAR(r.camera().rotation().heading_degrees(), 90, 1e-3);
    // The rail's screen direction from m's end towards n's: left, in pixels.
    EXPECT_LT(out_x, 0);
    EXPECT_NEAR(out_y, 0, 0.1 * std::fabs(out_x));
  }
  double four[4] = {0, 0, 0, 0};
  EXPECT_FALSE(overlays_.LocateRail(message, Options(0, 0), four));
  EXPECT_EQ(four[0], 0);
  // Without a primary photo nothing is found.
  photo_ = nullptr;
  EXPECT_FALSE(overlays_.FindClickTarget(message, nullptr, nullptr, 31, Options(1, 1), x, y).has_type());
  EXPECT_FALSE(overlays_.LocateRail(message, Options(0, 1), four));
}

TEST_F(OverlayTest, LocateRailWritesThePointAndTheEndOfTheRail) {
  // e lies a little south so that the rail leans towards Locate's screen point (0, -0.5) and the
  // nearest point moves off the centre.
  const std::vector<TestVertex> v{Metres("o", 0, 0, {1}), Metres("e", 4, -1, {0})};
  overlays_.store()->Update({0, 0, 0}, nullptr);
  {
    swipe::KeepingConnectivityService service;
    service.Request(const_cast<swipe::AreaConnectivity*>(overlays_.store()->pending()));
    service.Answer("", swipe::MakeArea("k", -1, -1, 1, 1, v, 2));
  }
  overlays_.store()->Update({0, 0, 0}, nullptr);
  photo_ = std::make_shared<pano::Metadata>(PhotoAt(v[0]));
  overlays_.rail_graph()->Update(NodeOf(v[0]));
  // Looking down, the horizontal part of the rail offset is zero, so the rail starts 2.45 m under
  // the eye, within Locate's limit of 5.
  const auto message = CameraAt(v[0], 0, 0);  // looking straight down
  double four[4] = {9, 9, 9, 9};
  ASSERT_TRUE(overlays_.LocateRail(message, Options(0, 1), four));
  math::Vector2 point, end;
  ASSERT_TRUE(overlays_.rail_graph()->Locate(math::CameraView(message), &point, &end));
  EXPECT_EQ(four[0], point.x);
  EXPECT_EQ(four[1], point.y);
  EXPECT_EQ(four[2], end.x);
  EXPECT_EQ(four[3], end.y);
  // The rail runs from the centre towards e (4 m east, 1 m south, 2.45 m down).
  EXPECT_GT(std::fabs(end.x - point.x) + std::fabs(end.y - point.y), 0.1);
}

TEST_F(OverlayTest, RouteArrowAnglesArePassedInRadians) {
  // The two angles differ by 30 - 120 = -90 degrees, the bend checked below through index 9 * 3,
  // the x of the tenth vertex at three floats each.
  overlays_.SetRouteArrow(30, 120);
  EXPECT_TRUE(overlays_.route_arrow_active());
  overlays_.route_arrow()->BuildShape();
  // −90°: the tip lies right of the band (mirrored bend).
  EXPECT_GT(overlays_.route_arrow()->vertices()[9 * 3], 0.5f);
  overlays_.ClearRouteArrow();
  EXPECT_FALSE(overlays_.route_arrow_active());
}

}  // namespace
}  // namespace overlay
}  // namespace vzd_photo
