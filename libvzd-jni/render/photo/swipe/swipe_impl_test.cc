/*
 * Drives the navigator over small photo graphs laid out in metres around the origin on the
 * equator, and compares camera positions, the current link and the glide plan with figures worked
 * out by hand. The fixture hands the navigator a connectivity store, a settable primary photo and
 * a fake clock, so a test decides what the graph holds, which photo dominates and how much time
 * passes. Load has to run before a test walks links, and many tests then write the swipe state
 * directly to reach a case without a long drag.
 */
#include "render/photo/swipe/swipe_impl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/photo/pano/testing_services.h"
#include "render/photo/swipe/testing/connectivity_fixtures.h"

namespace vzd_photo {
namespace swipe {
namespace {

// One degree on a sphere of radius 6371010 m is about 111195 m, so a metre is about 9e-6 degrees.
// Using the factor for longitude too holds only close to the equator.
constexpr double kDegPerMetre = 1 / (6371010.0 * 0.017453292519943295);
constexpr double kPi = 3.141592653589793;

// A point r metres from the origin on the equator, `angle` degrees north of east.
TestVertex At(const std::string& id, double r, double angle, std::vector<uint32_t> n = {}) {
  // Angle 0 is east and 90 is north, so the cosine goes to longitude and the sine to latitude.
  // At("a30", 30, -30) lies about 26 m east and 15 m south.
  const double a = angle * kPi / 180;
  return {id, r * std::cos(a) * kDegPerMetre, r * std::sin(a) * kDegPerMetre, 0, std::move(n)};
}

// Positions are stored longitude first. The id type is the one MakeArea gives its vertices, so
// node, message and graph vertex describe the same photo.
PhotoNode NodeOf(const TestVertex& v) {
  PhotoNode n;
  n.id.set_id(v.id);
  n.id.set_type(api::PhotoId::TYPE_2);
  n.position = {v.lng, v.lat, v.alt};
  return n;
}

api::Photo PhotoMessage(const TestVertex& v) {
  api::Photo photo;
  photo.mutable_id()->set_id(v.id);
  photo.mutable_id()->set_type(api::PhotoId::TYPE_2);
  photo.mutable_location()->set_lng_degrees(v.lng);
  photo.mutable_location()->set_lat_degrees(v.lat);
  return photo;
}

// The 200 pixel square viewport fixes the drag arithmetic: 100 pixels are one unit, so a 50 pixel
// drag is half a unit. Tilt 90 looks at the horizon.
carmo_shared::geom::Camera CameraAt(const TestVertex& v, float heading, float tilt, float fov) {
  carmo_shared::geom::Camera c;
  c.mutable_location()->set_lng_degrees(v.lng);
  c.mutable_location()->set_lat_degrees(v.lat);
  c.mutable_rotation()->set_heading_degrees(heading);
  c.mutable_rotation()->set_tilt_degrees(tilt);
  c.mutable_size()->set_width(200);
  c.mutable_size()->set_height(200);
  c.set_fov_degrees(fov);
  return c;
}

class FixedProvider : public PrimaryPhotoProvider {
 public:
  // A null photo stands for a frame without a dominant photo; the options play no part.
  std::shared_ptr<const pano::Metadata> PrimaryPhoto(const api::RenderOptions&) override {
    return photo;
  }
  std::shared_ptr<const pano::Metadata> photo;
};

// A navigator over one loaded area of the given vertices (all interior).
class SwipeTest : public ::testing::Test {
 protected:
  // The first Update gives the store the service to ask, Answer completes that request, and the
  // second Update runs with the answer delivered. Neighbour numbers in the vertices are indices
  // into this same list.
  void Load(const std::vector<TestVertex>& vertices) {
    vertices_ = vertices;
    store_.Update({0, 0, 0}, &service_);
    service_.Answer("", MakeArea("k", -1, -1, 1, 1, vertices, static_cast<int>(vertices.size())));
    store_.Update({0, 0, 0}, &service_);
  }
  void SetPrimary(const TestVertex& v) {
    provider_.photo = std::make_shared<pano::Metadata>(PhotoMessage(v));
  }
  double MetresBetween(const carmo_shared::geom::Location& l, const TestVertex& v) {
    return math::ChordDistance(math::FromLocation(l), {v.lng, v.lat, 0});
  }

  std::vector<TestVertex> vertices_;
  KeepingConnectivityService service_;
  AreaConnectivityStore store_;
  FixedProvider provider_;
  pano::FakeClock clock_;
  // Declared last because it keeps pointers to the store, provider and clock: members are
  // destroyed in reverse order, so the navigator goes first.
  SwipeImpl swipe_{&store_, &provider_, &clock_};
};

// Both photos of the first case are within ten degrees, so 10 m beats 20 m although it is 8
// degrees off instead of 2. In the second case neither is, so 30 degrees beats 50 despite three
// times the distance. At 70 and 180 degrees there is no candidate.
TEST_F(SwipeTest, NextPhotoPrefersTheNearestWithinTenDegreesThenTheBestWithinSixty) {
  struct Case {
    std::vector<TestVertex> neighbours;
    std::string expected;
  } cases[] = {
      {{At("far", 20, 2), At("near", 10, 8)}, "near"},
      {{At("a50", 10, 50), At("a30", 30, -30)}, "a30"},
      {{At("a70", 10, 70)}, ""},
      {{At("back", 10, 180)}, ""},
  };
  for (const Case& c : cases) {
    std::vector<TestVertex> vertices{At("o", 0, 0)};
    // Vertex 0 is the origin, so neighbour i sits at index i + 1.
    for (uint32_t i = 0; i < c.neighbours.size(); ++i) {
      vertices[0].neighbours.push_back(i + 1);
      vertices.push_back(c.neighbours[i]);
    }
    // Rebuilding the store at the same address empties it of the previous case's area while the
    // pointer held by swipe_ stays usable. The service keeps the old requests, but Answer searches
    // from the newest.
    store_.~AreaConnectivityStore();
    new (&store_) AreaConnectivityStore();
    Load(vertices);
    // East on the equator is world +y.
    EXPECT_EQ(swipe_.NextPhoto(NodeOf(vertices[0]), {0, 1, 0}).id.id(), c.expected) << c.expected;
  }
}

TEST_F(SwipeTest, DragLeftMovesTheCameraRightAlongTheLink) {
  Load({At("o", 0, 0, {1}), At("e", 20, 0, {0})});
  SetPrimary(vertices_[0]);
  const auto camera = CameraAt(vertices_[0], 0, 90, 60);
  swipe_.dragStarted(false, api::RenderOptions(), camera, 100, 150);
  // Scales set by hand after dragStarted give round numbers: 50 pixels are 0.5 units, at 10 m per
  // unit 5 m, which is a quarter of the 20 m link.
  swipe_.mutable_state()->metres_x = 10;
  swipe_.mutable_state()->metres_y = 0;
  clock_.now += 16000000;
  const api::PhotoTransition t = swipe_.dragMoved(camera, 50, 150);  // 0.5 units left
  EXPECT_NEAR(MetresBetween(t.camera().location(), vertices_[0]), 5.0, 1e-6);
  EXPECT_GT(t.camera().location().lng_degrees(), 0);
  EXPECT_NEAR(t.camera().location().lat_degrees(), 0, 1e-12);
  EXPECT_NEAR(swipe_.state().segment.progress, 0.25, 1e-6);
  EXPECT_EQ(swipe_.state().segment.b.id.id(), "e");
}

TEST_F(SwipeTest, DragThatReachesAPhotoStopsOnIt) {
  // n lies about 2.25 m east and 3.9 m north, so the link from e to n runs north and slightly
  // west, against the eastward drag.
  Load({At("o", 0, 0, {1}), At("e", 4, 0, {0, 2}), At("n", 4.5, 60, {1})});
  SetPrimary(vertices_[0]);
  const auto camera = CameraAt(vertices_[0], 0, 90, 60);
  swipe_.dragStarted(false, api::RenderOptions(), camera, 150, 150);
  swipe_.mutable_state()->metres_x = 10;
  swipe_.mutable_state()->metres_y = 0;
  // 5 m wanted; 4 m to e, whose next link turns away from the motion.
  const api::PhotoTransition t = swipe_.dragMoved(camera, 100, 150);
  EXPECT_NEAR(MetresBetween(t.camera().location(), vertices_[1]), 0, 1e-6);
  EXPECT_EQ(swipe_.state().segment.b.id.id(), "e");
  // Dragging on: the camera leaves the link, turns onto e — n and stops at e.
  clock_.now += 16000000;
  // Vertical movement was worth nothing until here. Now 20 pixels down are 0.2 units or 2 m north,
  // while half a pixel sideways still adds 0.05 m east.
  swipe_.mutable_state()->metres_y = 10;
  const api::PhotoTransition u = swipe_.dragMoved(t.camera(), 99.5, 170);
  EXPECT_NEAR(MetresBetween(u.camera().location(), vertices_[1]), 0, 1e-6);
  // The segment now starts at e with no far end, which leaves the choice of the next link to the
  // following drag.
  EXPECT_EQ(swipe_.state().segment.a.id.id(), "e");
  EXPECT_FALSE(swipe_.state().segment.b.IsValid());
  // The next drag walks the link chosen by NextPhoto.
  clock_.now += 16000000;
  const api::PhotoTransition v = swipe_.dragMoved(u.camera(), 99.5, 180);
  EXPECT_EQ(swipe_.state().segment.b.id.id(), "n");
  // e and n are about 4.27 m apart, so a distance below 4 m proves that the camera has left e
  // along the new link.
  EXPECT_LT(MetresBetween(v.camera().location(), vertices_[2]), 4.0);
}

TEST_F(SwipeTest, MetresPerUnitFromTheGroundRows) {
  SetPrimary(At("o", 0, 0));
  const double h = provider_.photo->camera_height();
  struct Case {
    float tilt, fov;
  } cases[] = {{90, 90}, {60, 90}, {45, 60}};
  for (const Case& c : cases) {
    const auto camera = CameraAt(At("o", 0, 0), 0, c.tilt, c.fov);
    swipe_.MetresPerUnit(*provider_.photo, camera);
    const double down = (90 - c.tilt) * kPi / 180;
    // Half the field of view gives the tangent at the screen edge, so a row y from -1 to 1 looks
    // atan(y * t) above the view axis.
    const double t = std::tan(c.fov * kPi / 360);
    const double horizon = std::tan(down) / t;
    // The sample row is midway between the bottom of the screen and the horizon, or the top edge
    // when the horizon is above it. Tilt 60 with fov 90 puts the horizon at 0.577 and y0 at
    // -0.211; tilt 45 with fov 60 puts it at 1.73, capped to 1, and y0 at 0.
    const double y0 = (std::min(horizon, 1.0) - 1) / 2;
    // Distance along the ground to the point seen in row y. The slope across a tenth of a unit
    // gives metres per unit, capped at 12 because it grows without bound towards the horizon.
    auto ground = [&](double y) { return h / std::tan(down - std::atan(y * t)); };
    const double expected_y = std::min(std::fabs(ground(y0 + 0.05) - ground(y0 - 0.05)) / 0.1, 12.0);
    // The camera's angles are single precision.
    EXPECT_NEAR(swipe_.state().metres_y, expected_y, 1e-5) << c.tilt;
    if (c.tilt == 90) {
      EXPECT_EQ(swipe_.state().metres_y, 12.0);
    }
    EXPECT_GT(swipe_.state().metres_x, 0);
  }
  // Looking up, no row meets the ground.
  swipe_.MetresPerUnit(*provider_.photo, CameraAt(At("o", 0, 0), 0, 170, 20));
  // The zeros must replace the positive scales left by the loop: at tilt 170 with fov 20 even the
  // bottom row looks 70 degrees above the horizon.
  EXPECT_EQ(swipe_.state().metres_x, 0);
  EXPECT_EQ(swipe_.state().metres_y, 0);
}

TEST_F(SwipeTest, VelocityIsSmoothedWithA32MillisecondTimeConstant) {
  // Starting the interval here makes it exactly one time constant, so a velocity at rest takes up
  // 1 - 1/e, about 0.632, of the measured 1 m/s.
  swipe_.mutable_state()->last_update = clock_.now;
  clock_.now += 32000000;
  swipe_.UpdateVelocity({0, 0, 0}, {0, 0.032, 0});  // 1 m/s
  EXPECT_NEAR(swipe_.state().velocity.y, 1 - std::exp(-1.0), 1e-12);
}

TEST_F(SwipeTest, ReleaseSettlesByTheDominantPhotoThresholds) {
  Load({At("a", 0, 0, {1}), At("b", 10, 0, {0})});
  struct Case {
    double fraction;
    int dominant;
    std::string target;
  } cases[] = {{0.03, 0, "a"}, {0.06, 0, "b"}, {0.94, 1, "a"}, {0.96, 1, "b"}, {0.4, -1, "a"},
               {0.6, -1, "b"}};
  for (const Case& c : cases) {
    // With a dominant photo, moving a few percent away from it is enough to go to the other end:
    // 0.03 returns to a, 0.06 goes on to b. Without one (-1) the nearer end wins.
    if (c.dominant >= 0) {
      SetPrimary(vertices_[c.dominant]);
    } else {
      provider_.photo = nullptr;
    }
    SwipeState* st = swipe_.mutable_state();
    st->segment.a = NodeOf(vertices_[0]);
    st->segment.b = NodeOf(vertices_[1]);
    st->segment.progress = static_cast<float>(c.fraction);
    st->velocity = {};
    const TestVertex here = At("c", 10 * c.fraction, 0);
    // dragEnded plans the glide that the two dragThrow calls play back, so it has to come first.
    // The target is already reported here.
    const api::PhotoTransition t =
        swipe_.dragEnded(api::RenderOptions(), CameraAt(here, 0, 90, 60));
    EXPECT_EQ(t.photo_id().id(), c.target) << c.fraction;
    EXPECT_FLOAT_EQ(t.transition(), 0.875f);  // at rest: the slow glide
    // u = 0 stays at the release point, u = 1 stands on the target.
    const auto start = swipe_.dragThrow(CameraAt(here, 0, 90, 60), 0);
    EXPECT_NEAR(MetresBetween(start.camera().location(), here), 0, 1e-5);
    const auto end = swipe_.dragThrow(CameraAt(here, 0, 90, 60), 1);
    EXPECT_NEAR(MetresBetween(end.camera().location(), c.target == "a" ? vertices_[0] : vertices_[1]),
                0, 1e-6);
    EXPECT_EQ(end.photo_id().id(), c.target);
  }
}

TEST_F(SwipeTest, SlowReleaseUsesTheMinimumSpeed) {
  Load({At("a", 0, 0)});  // no link: the glide ends where it starts
  SetPrimary(vertices_[0]);
  SwipeState* st = swipe_.mutable_state();
  st->segment.a = NodeOf(vertices_[0]);
  // 0.5 m/s east is below the floor, so the planned speed is 0.825 and the glide takes ln(1.5) /
  // 3, about 0.135.
  st->velocity = {0, 0.5, 0};
  const api::PhotoTransition t =
      swipe_.dragEnded(api::RenderOptions(), CameraAt(vertices_[0], 90, 90, 60));
  EXPECT_EQ(swipe_.state().speed, 0.825);
  EXPECT_NEAR(t.transition(), std::log(1.5) / 3, 1e-6);
  EXPECT_FALSE(swipe_.state().snap);
  EXPECT_EQ(t.photo_id().id(), "a");
}

TEST_F(SwipeTest, TurningHoldsItsAngleAndRestartsOnAReversal) {
  // Facing north on the equator: world +z is north, +y east.
  const TestVertex o = At("o", 0, 0);
  // Each call builds a fresh view with heading 0, so the returned heading is just the turn made by
  // that call. A positive angle_left points the motion to the west.
  auto turn_after = [&](double angle_left) {
    const double a = angle_left * kPi / 180;
    swipe_.mutable_state()->velocity = {0, -std::sin(a), std::cos(a)};
    math::CameraView view(CameraAt(o, 0, 90, 60));
    swipe_.AutoTurn(&view, false, 0);
    return view.heading();
  };
  SwipeState* st = swipe_.mutable_state();
  st->turn_reference_time = clock_.now;
  EXPECT_NEAR(turn_after(86), 0, 1e-4);  // sets the reference
  EXPECT_NEAR(st->turn_reference_angle, 86, 1e-6);
  // 166° apart: the hold goes on and a quarter of the change is turned.
  EXPECT_NEAR(turn_after(-80), 0.25 * 166, 1e-3);
  EXPECT_EQ(st->turn_reference_time, clock_.now);
  // Moving the clock makes the restart visible: the reference time can equal the new now only if
  // it was written again.
  clock_.now += 500000000;
  // 172° apart: a new reference, the hold restarts.
  EXPECT_NEAR(turn_after(-86), 0, 1e-3);
  EXPECT_NEAR(st->turn_reference_angle, -86, 1e-6);
  EXPECT_EQ(st->turn_reference_time, clock_.now);
  // After two seconds the camera aligns with the motion by a quarter per call.
  clock_.now += 2000000000;
  // The old reference of -86 no longer counts: a quarter of the 40 degrees to the left gives
  // heading -10.
  EXPECT_NEAR(turn_after(40), -0.25 * 40, 1e-3);
}

TEST_F(SwipeTest, NoPrimaryPhotoMovesNothing) {
  Load({At("o", 0, 0, {1}), At("e", 20, 0, {0})});
  const auto camera = CameraAt(vertices_[0], 0, 90, 60);
  swipe_.dragStarted(false, api::RenderOptions(), camera, 100, 150);
  // A drag that cannot start must leave dragging off, and the move that follows hands back the
  // camera's own position.
  EXPECT_FALSE(swipe_.state().dragging);
  const api::PhotoTransition t = swipe_.dragMoved(camera, 50, 150);
  EXPECT_NEAR(MetresBetween(t.camera().location(), vertices_[0]), 0, 1e-9);
  // A glide on a fresh navigator plans nothing and stays put.
  const api::PhotoTransition g = swipe_.dragThrow(camera, 0.5);
  // No dragEnded has planned a duration, so a division by zero in the glide would show up here as
  // a NaN.
  EXPECT_TRUE(std::isfinite(g.camera().location().lng_degrees()));
}

}  // namespace
}  // namespace swipe
}  // namespace vzd_photo
