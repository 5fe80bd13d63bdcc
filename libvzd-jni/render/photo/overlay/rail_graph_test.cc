#include "render/photo/overlay/rail_graph.h"

#include <gtest/gtest.h>

#include "render/photo/overlay/testing_photos.h"

namespace vzd_photo {
namespace overlay {
namespace {

using swipe::TestVertex;

class RailGraphTest : public ::testing::Test {
 protected:
  // One area of interior vertices around the origin.
  void Load(const std::vector<TestVertex>& vertices, bool answer = true) {
    vertices_ = vertices;
    store_.Update({0, 0, 0}, &service_);
    if (!answer) return;
    service_.Answer("", swipe::MakeArea("k", -1, -1, 1, 1, vertices, static_cast<int>(vertices.size())));
    store_.Update({0, 0, 0}, &service_);
  }
  swipe::KeepingConnectivityService service_;
  swipe::AreaConnectivityStore store_;
  RailGraph graph_{&store_, 20};
  std::vector<TestVertex> vertices_;
};

TEST_F(RailGraphTest, KeepsTheTwentyNearestByPathLength) {
  // A star of 24 photos around o at 1 … 24 m, and one more behind the farthest.
  std::vector<TestVertex> v{Metres("o", 0, 0)};
  for (uint32_t i = 1; i <= 24; ++i) {
    v[0].neighbours.push_back(i);
    v.push_back(Metres("s" + std::to_string(i), 0, i, {0}));
  }
  v[24].neighbours.push_back(25);
  v.push_back(Metres("t", 0, 24.5, {24}));
  Load(v);
  graph_.Update(NodeOf(v[0]));
  const std::vector<PhotoNode> nodes = graph_.nodes();
  ASSERT_EQ(nodes.size(), 20u);
  EXPECT_EQ(nodes[0].id.id(), "o");
  for (size_t i = 1; i < 20; ++i) EXPECT_EQ(nodes[i].id.id(), "s" + std::to_string(i));
  EXPECT_TRUE(graph_.complete());
  // Edges both ways between kept nodes only.
  for (const auto& [i, j] : graph_.edges()) EXPECT_LT(std::max(i, j), 20);
  EXPECT_EQ(graph_.edges().size(), 38u);
}

TEST_F(RailGraphTest, ContainsAndCoversTruthTable) {
  // A lone photo while its area is loading, then once it is known.
  Load({Metres("o", 0, 0)}, false);
  const PhotoNode o = NodeOf(Metres("o", 0, 0));
  const PhotoNode x = NodeOf(Metres("x", 0.5, 0));
  graph_.Update(o);
  EXPECT_TRUE(graph_.nodes().empty());
  EXPECT_FALSE(graph_.complete());
  EXPECT_TRUE(graph_.Contains(o));  // not complete: assumed
  EXPECT_TRUE(graph_.Covers(x));
  service_.Answer("", swipe::MakeArea("k", -1, -1, 1, 1, {Metres("o", 0, 0)}, 1));
  store_.Update({0, 0, 0}, &service_);
  graph_.Update(o);
  EXPECT_TRUE(graph_.complete());
  EXPECT_FALSE(graph_.Contains(o));  // a lone photo has no rails
  EXPECT_TRUE(graph_.Covers(x));     // no nodes: every arrow is hidden

  RailGraph linked(&store_, 20);
  swipe::KeepingConnectivityService service;
  swipe::AreaConnectivityStore store;
  RailGraph graph(&store, 20);
  store.Update({0, 0, 0}, &service);
  service.Answer("", swipe::MakeArea("k", -1, -1, 1, 1,
                                     {Metres("o", 0, 0, {1}), Metres("a", 3, 0, {0}), Metres("b", 0, 9)},
                                     3));
  store.Update({0, 0, 0}, &service);
  graph.Update(o);
  struct Case {
    PhotoNode node;
    bool contains, covers;
  } cases[] = {
      {NodeOf(Metres("a", 3, 0)), true, true},     // in the graph
      {NodeOf(Metres("b", 0, 9)), false, false},   // known, not linked
      {NodeOf(Metres("z", 0.5, 0.5)), false, false},  // unknown in a known area
  };
  for (const Case& c : cases) {
    EXPECT_EQ(graph.Contains(c.node), c.contains) << c.node.id.id();
    EXPECT_EQ(graph.Covers(c.node), c.covers) << c.node.id.id();
  }
  // An invalid centre keeps the graph.
  graph.Update(PhotoNode());
  EXPECT_EQ(graph.nodes().size(), 2u);
}

TEST_F(RailGraphTest, RailsSitBelowThePhotosAndMoveWithTheView) {
  const TestVertex o = Metres("o", 0, 0);
  const math::CameraView down(CameraAt(o, 0, 0));
  const math::GeoPoint offset = RailOffset(down, 2.8);
  EXPECT_DOUBLE_EQ(offset.alt, -2.45);
  EXPECT_NEAR(offset.lat / kDegPerMetre, 0, 1e-6);
  const math::CameraView level(CameraAt(o, 90, 90));
  EXPECT_NEAR(RailOffset(level, 2.8).lng / kDegPerMetre, 2.8, 1e-6);
}

TEST_F(RailGraphTest, LocateTakesTheRailNearestBelowTheCentreWithinReach) {
  // Looking straight down from the origin (fov 90): rails lie 2.45 m below, so
  // a rail n metres north shows at y = n / 2.45; 1.3 m gives d² > 1.
  struct Case {
    double north;
    bool found;
  } cases[] = {{-1.0, true}, {0.5, true}, {1.3, false}, {-3.8, false}};
  for (const Case& c : cases) {
    swipe::KeepingConnectivityService service;
    swipe::AreaConnectivityStore store;
    RailGraph graph(&store, 20);
    store.Update({0, 0, 0}, &service);
    service.Answer("", swipe::MakeArea("k", -1, -1, 1, 1,
                                       {Metres("w", -4, c.north, {1}), Metres("e", 4, c.north, {0})},
                                       2));
    store.Update({0, 0, 0}, &service);
    graph.Update(NodeOf(Metres("e", 4, c.north)));
    const math::CameraView camera(CameraAt(Metres("o", 0, 0), 0, 0));
    math::Vector2 point, end;
    const bool found = graph.Locate(camera, &point, &end);
    EXPECT_EQ(found, c.found) << c.north;
    if (!found) continue;
    // The nearest point of the w — e rail lies straight above (0, −0.5).
    EXPECT_NEAR(point.x, 0, 1e-3) << c.north;
    EXPECT_NEAR(point.y, c.north / 2.45, 1e-3);
  }
}

TEST_F(RailGraphTest, PickNeedsAScreenDistanceBelowAQuarter) {
  Load({Metres("o", 0, 0, {1}), Metres("a", 0, 6, {0})});
  graph_.Update(NodeOf(vertices_[0]));
  // Looking straight down: the o — a rail runs up the screen's centre line.
  const math::CameraView camera(CameraAt(vertices_[0], 0, 0));
  struct Case {
    double x;
    bool picked;
  } cases[] = {{0.0, true}, {0.24, true}, {0.26, false}, {-0.3, false}};
  for (const Case& c : cases) {
    PhotoNode first, second;
    math::Vector2 direction;
    EXPECT_EQ(graph_.PickEdge(camera, {c.x, 0.5}, 0.25, 10, &first, &second, &direction), c.picked)
        << c.x;
    if (!c.picked) continue;
    EXPECT_EQ(first.id.id(), "o");
    EXPECT_EQ(second.id.id(), "a");
    EXPECT_NEAR(direction.x, 0, 1e-6);
    EXPECT_NEAR(direction.y, -1, 1e-6);  // from a's end towards o's
  }
  // Beyond the distance limit nothing is picked.
  EXPECT_FALSE(graph_.PickEdge(camera, {0, 0.5}, 0.25, 2, nullptr, nullptr, nullptr));
}

TEST(RailClipTest, SegmentsBehindTheNearPlaneOrOffScreenAreRejected) {
  struct Case {
    math::Vector4 p, q;
    bool visible;
  } cases[] = {
      {{0, 0, 0, 1}, {0.5, 0.5, 0, 1}, true},
      {{0, 0, -3, 1}, {0, 0, -2, 1}, false},  // both behind z ≥ −w
      {{2, 0, 0, 1}, {3, 0, 0, 1}, false},
      {{-2, 0, 0, 1}, {2, 0, 0, 1}, true},
  };
  for (const Case& c : cases) {
    math::Vector4 p = c.p, q = c.q;
    EXPECT_EQ(ClipSegment(&p, &q), c.visible);
  }
  math::Vector4 p{-2, 0, 0, 1}, q{2, 0, 0, 1};
  ASSERT_TRUE(ClipSegment(&p, &q));
  EXPECT_DOUBLE_EQ(p.x, -1);
  EXPECT_DOUBLE_EQ(q.x, 1);
}

TEST(RailClickTest, NearNodeAndRotationTowardsTheFarOne) {
  const PhotoNode a = NodeOf(Metres("a", 0, 10)), b = NodeOf(Metres("b", 10, 10));
  const api::ClickResult r = RailClickResult(b, a, {0, 0, 0});
  EXPECT_EQ(r.type(), api::ClickResult::RAIL);
  EXPECT_EQ(r.photo_id().id(), "a");
  EXPECT_NEAR(r.camera().rotation().heading_degrees(), 90, 1e-3);
  EXPECT_NEAR(r.camera().rotation().tilt_degrees(), 90, 1e-3);
}

}  // namespace
}  // namespace overlay
}  // namespace vzd_photo
