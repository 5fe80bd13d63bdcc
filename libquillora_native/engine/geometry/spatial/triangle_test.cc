#include "engine/geometry/spatial/triangle.h"

#include <gtest/gtest.h>

namespace quillora {
namespace geometry {
namespace {

TEST(OrientationTest, SignsWithADeadBand) {
  EXPECT_EQ(Orientation({0, 0}, {1, 0}, {0, 1}), 1);
  EXPECT_EQ(Orientation({0, 0}, {1, 0}, {0, -1}), -1);
  EXPECT_EQ(Orientation({0, 0}, {1, 0}, {5, 0}), 0);
  // A cross product of 5e-7 is inside the band, 2e-6 outside.
  EXPECT_EQ(Orientation({0, 0}, {1, 0}, {0, 5e-7f}), 0);
  EXPECT_EQ(Orientation({0, 0}, {1, 0}, {0, 2e-6f}), 1);
}

TEST(SegmentTest, Intersections) {
  const struct {
    Segment a, b;
    bool hit;
  } cases[] = {
      {{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, true},     // crossing
      {{{0, 0}, {1, 0}}, {{1, 0}, {1, 5}}, true},     // meeting at an end
      {{{0, 0}, {1, 0}}, {{1.01f, 0}, {2, 1}}, false},
      {{{0, 0}, {4, 0}}, {{1, 0}, {3, 0}}, false},    // collinear overlap
      {{{0, 0}, {4, 0}}, {{0, 1}, {4, 1}}, false},    // parallel
      {{{1, 1}, {1, 1}}, {{1, 1}, {1, 1}}, true},     // equal points
      {{{1, 1}, {1, 1}}, {{0, 0}, {2, 2}}, false},    // a point on a segment
      // Products beyond float range are rescaled first.
      {{{-3e38f, -3e38f}, {3e38f, 3e38f}}, {{-3e38f, 3e38f}, {3e38f, -3e38f}}, true},
      {{{1e-30f, 1e-30f}, {3e-30f, 3e-30f}}, {{1e-30f, 3e-30f}, {3e-30f, 1e-30f}}, true},
      {{{1e-30f, 1e-30f}, {3e-30f, 3e-30f}}, {{4e-30f, 1e-30f}, {5e-30f, 0}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.Intersects(c.b), c.hit) << c.a.from.x << "," << c.a.from.y << " " << c.b.from.x;
  }
}

TEST(TriangleTest, ContainsItsInsideAndEdgesInEitherWinding) {
  const Triangle ccw{{0, 0}, {4, 0}, {0, 4}};
  const Triangle cw{{0, 0}, {0, 4}, {4, 0}};
  for (const Triangle& t : {ccw, cw}) {
    EXPECT_TRUE(t.Contains({1, 1}));
    EXPECT_TRUE(t.Contains({2, 0}));  // on an edge
    EXPECT_TRUE(t.Contains({0, 0}));  // a corner
    EXPECT_FALSE(t.Contains({3, 3}));
    EXPECT_FALSE(t.Contains({-0.1f, 1}));
  }
  EXPECT_EQ(ccw.Envelope(), rect::FromCorners({0, 0}, {4, 4}));
}

TEST(TriangleTest, IntersectsByEdgeOrContainment) {
  const Triangle t{{0, 0}, {4, 0}, {0, 4}};
  EXPECT_TRUE(t.Intersects({{1, 1}, {1.5f, 1}, {1, 1.5f}}));   // inside
  EXPECT_TRUE(Triangle({{1, 1}, {1.5f, 1}, {1, 1.5f}}).Intersects(t));
  EXPECT_TRUE(t.Intersects({{3, 3}, {-1, 1}, {3, -1}}));        // crossing
  EXPECT_TRUE(t.Intersects({{4, 0}, {0, 4}, {4, 4}}));          // shared edge
  EXPECT_FALSE(t.Intersects({{3, 3}, {4, 3}, {3, 4}}));         // in the box only
}

}  // namespace
}  // namespace geometry
}  // namespace quillora
