/*
 * Builds short paths and compares their points, lengths and vertex lists with values worked out by
 * hand or by a separate cubic formula. Comparisons are exact where small whole numbers and halves
 * keep the float arithmetic exact; the sampled cubic gets a tolerance.
 */
#include "engine/util/math/bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quillora {
namespace {

using Points = std::vector<glm::vec2>;

// The standard cubic Bezier point, written out.
glm::vec2 Cubic(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float t) {
  // Sums the four weighted points directly, unlike CubicTo, which blends two quadratics, so a slip
  // in one would not be repeated in the other.
  const float u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

TEST(BezierTest, CubicGivesTheCurveSampledTwentyTimes) {
  Bezier path;
  path.MoveTo({0, 0});
  path.CubicTo({0.25f, 0.1f}, {0.25f, 1}, {1, 1});
  ASSERT_EQ(path.subpaths().size(), 1u);
  const Points& points = path.subpaths()[0];
  // The start point from MoveTo plus one sample for each of the 20 default segments.
  ASSERT_EQ(points.size(), 21u);
  EXPECT_EQ(points.front(), glm::vec2(0, 0));
  EXPECT_EQ(points.back(), glm::vec2(1, 1));
  float length = 0;
  for (int i = 1; i <= 20; ++i) {
    const glm::vec2 want = Cubic({0, 0}, {0.25f, 0.1f}, {0.25f, 1}, {1, 1}, i / 20.0f);
    EXPECT_NEAR(points[i].x, want.x, 1e-6) << i;
    EXPECT_NEAR(points[i].y, want.y, 1e-6) << i;
    length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  }
  EXPECT_NEAR(path.length(), length, 1e-5);
}

TEST(BezierTest, MovesStartSubpathsAndAreNotMeasured) {
  Bezier path;
  path.MoveTo({0, 0});
  path.MoveTo({5, 5});
  ASSERT_EQ(path.subpaths().size(), 2u);
  EXPECT_EQ(path.subpaths()[0], (Points{{0, 0}}));
  EXPECT_EQ(path.subpaths()[1], (Points{{5, 5}}));
  EXPECT_EQ(path.length(), 0);
  path.LineTo({8, 9});
  // From (5, 5) to (8, 9) the steps are 3 and 4, so the distance is 5; the jump from (0, 0) adds
  // nothing.
  EXPECT_EQ(path.length(), 5);
}

TEST(BezierTest, CloseReturnsToTheSubpathStart) {
  Bezier path;
  path.MoveTo({9, 9});
  path.MoveTo({0, 0});
  path.LineTo({3, 0});
  path.LineTo({3, 4});
  path.LineTo({0, 4});
  path.Close();
  EXPECT_EQ(path.subpaths()[1], (Points{{0, 0}, {3, 0}, {3, 4}, {0, 4}, {0, 0}}));
  // 3 + 4 + 3 + 4, where the last edge closes to (0, 0), the start of the second subpath, and not
  // to (9, 9).
  EXPECT_EQ(path.length(), 14);
}

TEST(BezierTest, SegmentCounts) {
  Bezier one;
  one.set_num_segments(1);
  one.MoveTo({0, 0});
  one.QuadTo({5, 5}, {2, 0});
  // A single segment samples only t = 1, so the control point leaves no trace.
  EXPECT_EQ(one.subpaths()[0], (Points{{0, 0}, {2, 0}}));

  // The sampling loops count from 1, so neither value lets them run even once.
  for (int n : {0, -3}) {
    Bezier none;
    none.set_num_segments(n);
    none.MoveTo({0, 0});
    none.QuadTo({1, 1}, {2, 0});
    none.CubicTo({1, 1}, {2, 2}, {3, 0});
    EXPECT_EQ(none.subpaths()[0], (Points{{0, 0}})) << n;
    EXPECT_EQ(none.length(), 0) << n;
  }

  Bezier quad;
  quad.set_num_segments(2);
  quad.MoveTo({0, 0});
  quad.QuadTo({1, 2}, {2, 0});
  // At t = 1/2 the weights are 0.25, 0.5 and 0.25: x = 0.5 + 0.5 = 1 and y = 0.5 * 2 = 1.
  EXPECT_EQ(quad.subpaths()[0], (Points{{0, 0}, {1, 1}, {2, 0}}));
}

TEST(BezierTest, CurvesWithoutAMoveStartAtTheOrigin) {
  Bezier path;
  path.set_num_segments(2);
  path.QuadTo({1, 2}, {2, 0});
  // The origin serves as the curve's start but is not stored, so the list begins with the sample
  // at t = 1/2.
  EXPECT_EQ(path.subpaths()[0], (Points{{1, 1}, {2, 0}}));
}

TEST(BezierTest, VertexListsPerSubpath) {
  Bezier path;
  EXPECT_EQ(path.MakeVertexLists().size(), 1u);
  EXPECT_TRUE(path.MakeVertexLists()[0].empty());
  path.MoveTo({1, 2});
  path.LineTo({3, 4});
  path.MoveTo({5, 6});
  const auto lists = path.MakeVertexLists();
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[0].size(), 2u);
  EXPECT_EQ(lists[0][1].position, glm::vec2(3, 4));
  EXPECT_EQ(lists[0][1].color, glm::vec4(0));
  ASSERT_EQ(lists[1].size(), 1u);
  EXPECT_EQ(lists[1][0].position, glm::vec2(5, 6));
}

TEST(BezierTest, QuadraticPoint) {
  EXPECT_EQ(Bezier::QuadraticPoint({0, 0}, {1, 2}, {2, 0}, 0), glm::vec2(0, 0));
  EXPECT_EQ(Bezier::QuadraticPoint({0, 0}, {1, 2}, {2, 0}, 0.5f), glm::vec2(1, 1));
  EXPECT_EQ(Bezier::QuadraticPoint({0, 0}, {1, 2}, {2, 0}, 1), glm::vec2(2, 0));
}

}  // namespace
}  // namespace quillora
