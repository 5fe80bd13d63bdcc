/*
 * Checks the triangle index against hand-placed cases, a brute-force oracle and damaged or
 * degenerate meshes. Queries are rects carried by a matrix into the mesh's space, and most meshes
 * come from short triangle lists packed by a helper. The bounds tests follow the outline through
 * its three outcomes: simplified with a tolerance, kept whole, or replaced by the box of all
 * points. Tests that expect reports set up a capture before building the tree, since building is
 * what raises them.
 */
#include "engine/geometry/spatial/rtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/geometry/spatial/testing/triangle_meshes.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace spatial {
namespace {

using geometry::Triangle;
using testing::TrianglesMesh;

// The long edge lies on x + y = 10, so the upper right half of the triangle's 10 x 10 box is
// empty. Queries there tell an exact test from a box test.
const Triangle kCorner{{0, 0}, {10, 0}, {0, 10}};

glm::mat4 Placed(glm::vec2 at, float degrees) {
  // GLM multiplies on the right, so a point is rotated about the origin first and then moved to
  // `at`.
  return glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(at, 0.0f)),
                     glm::radians(degrees), glm::vec3(0, 0, 1));
}

TEST(RTreeTest, HitsAreExactNotByBox) {
  RTree tree(TrianglesMesh({kCorner}));
  const glm::mat4 identity(1.0f);
  // The sum x + y decides the upright cases near the long edge: (7, 7) already gives 14, beyond
  // 10, while the square from (4, 4) to (6, 6) spans 8 to 12 and crosses it. The bar turned by -45
  // degrees is 0.2 thick and parallel to that edge; placed at (6, 6) it is about 1.4 away, and at
  // (5, 5) it lies on it. Touching counts as a hit, as the shared left edge shows.
  const struct {
    const char* what;
    rect query;
    glm::mat4 m;
    bool hit;
  } cases[] = {
      {"in the box corner only", rect::FromCorners({7, 7}, {9, 9}), identity, false},
      {"across the long edge", rect::FromCorners({4, 4}, {6, 6}), identity, true},
      {"inside the triangle", rect::FromCorners({1, 1}, {2, 2}), identity, true},
      {"holding the triangle", rect::FromCorners({-1, -1}, {11, 11}), identity, true},
      {"sharing the left edge", rect::FromCorners({-2, 0}, {0, 10}), identity, true},
      {"off to the left", rect::FromCorners({-2, 0}, {-0.01f, 10}), identity, false},
      // A thin bar parallel to the long edge: its box reaches deep into the
      // triangle, the bar itself does not.
      {"rotated bar beside the edge", rect::CreateAtPoint({0, 0}, 10, 0.2f), Placed({6, 6}, -45),
       false},
      {"rotated bar on the edge", rect::CreateAtPoint({0, 0}, 10, 0.2f), Placed({5, 5}, -45),
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(tree.Intersects(c.query, c.m), c.hit) << c.what;
}

TEST(RTreeTest, TrianglesSharingAnEdgeBothAnswer) {
  RTree tree(TrianglesMesh({kCorner, {{10, 0}, {10, 10}, {0, 10}}}));
  EXPECT_EQ(tree.size(), 2u);
  // The first triangle alone does not reach this square; the second one, filling the other half of
  // the box, does.
  EXPECT_TRUE(tree.Intersects(rect::FromCorners({7, 7}, {9, 9}), glm::mat4(1.0f)));
  EXPECT_FALSE(tree.Intersects(rect::FromCorners({10.5f, 0}, {11, 10}), glm::mat4(1.0f)));
}

// Separating-axis test in double of a triangle against a convex quad: 1 for
// overlap, 0 for apart, -1 when within `eps` of touching either way.
int OracleOverlap(const Triangle& t, const std::vector<glm::dvec2>& quad, double eps) {
  const std::vector<glm::dvec2> tri = {t.p0, t.p1, t.p2};
  bool ambiguous = false;
  for (const std::vector<glm::dvec2>* poly : {&tri, &quad}) {
    for (size_t i = 0; i < poly->size(); ++i) {
      const glm::dvec2 e = (*poly)[(i + 1) % poly->size()] - (*poly)[i];
      const double len = std::hypot(e.x, e.y);
      // A zero-length edge has no direction, and dividing by its length would make the normal NaN.
      if (len == 0.0) continue;
      const glm::dvec2 n(-e.y / len, e.x / len);
      double a0 = 1e300, a1 = -1e300, b0 = 1e300, b1 = -1e300;
      for (const glm::dvec2& p : tri) a0 = std::min(a0, glm::dot(p, n)), a1 = std::max(a1, glm::dot(p, n));
      for (const glm::dvec2& p : quad) b0 = std::min(b0, glm::dot(p, n)), b1 = std::max(b1, glm::dot(p, n));
      // Positive when the projections are apart, negative by the depth of their overlap. For [0,
      // 10] and [12, 15] it is max(12 - 10, 0 - 15) = 2.
      const double gap = std::max(b0 - a1, a0 - b1);
      // One separating axis settles the matter, even if an earlier axis was too close to call.
      if (gap > eps) return 0;
      if (gap > -eps) ambiguous = true;
    }
  }
  return ambiguous ? -1 : 1;
}

TEST(RTreeTest, AgreesWithABruteForceExactTestOnRandomMeshes) {
  // The fixed seed makes the generator's raw sequence the same on every run, so a failing round
  // can be repeated.
  std::mt19937 random(62);
  std::uniform_real_distribution<float> coord(0.0f, 200.0f), offset(-8.0f, 8.0f),
      size(0.1f, 30.0f), angle(0.0f, 360.0f);
  // Out of 60 * 40 = 2400 queries those too close to call are left out, and the two counts make
  // sure that neither answer was tested too rarely.
  int hits = 0, misses = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<Triangle> triangles;
    const int n = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < n; ++i) {
      const glm::vec2 c(coord(random), coord(random));
      // Corners stay within 8 of the centre on each axis, so triangles are small against the
      // 200-wide field and many queries miss.
      triangles.push_back({c + glm::vec2(offset(random), offset(random)),
                           c + glm::vec2(offset(random), offset(random)),
                           c + glm::vec2(offset(random), offset(random))});
    }
    const OptimizedMesh packed = TrianglesMesh(triangles);
    // The oracle reads the triangles back as the tree stores them.
    const Mesh unpacked = packed.ToMesh();
    RTree tree(packed);
    for (int q = 0; q < 40; ++q) {
      const rect r = rect::CreateAtPoint({0, 0}, size(random), size(random));
      const glm::mat4 m = Placed({coord(random), coord(random)}, angle(random));
      std::vector<glm::dvec2> quad;
      for (glm::vec2 p : {r.LeftBottom(), r.RightBottom(), r.RightTop(), r.LeftTop()}) {
        quad.emplace_back(TransformPoint(m, p));
      }
      bool expected = false, ambiguous = false;
      // Relies on the helper's mesh holding three vertices in a row for each triangle; the index
      // list is not consulted.
      for (size_t t = 0; t < unpacked.verts.size(); t += 3) {
        const int o = OracleOverlap({unpacked.verts[t].position, unpacked.verts[t + 1].position,
                                     unpacked.verts[t + 2].position},
                                    quad, 1e-3);
        if (o == 1) expected = true;
        if (o == -1) ambiguous = true;
      }
      // A near touch may be rounded either way in float, so it proves nothing by itself. One
      // certain hit still makes the expected answer true, whatever the other triangles do.
      if (ambiguous && !expected) continue;
      EXPECT_EQ(tree.Intersects(r, m), expected) << "round " << round << " query " << q;
      (expected ? hits : misses)++;
    }
  }
  // Both answers were exercised.
  EXPECT_GT(hits, 300);
  EXPECT_GT(misses, 300);
}

TEST(RTreeTest, BoundsOfASimplifiedOutlineAreGrownByItsToleranceAndCached) {
  // A fan of 64 triangles around a disc of radius 100 at (200, 200).
  std::vector<Triangle> fan;
  const glm::vec2 c(200, 200);
  for (int i = 0; i < 64; ++i) {
    const float a0 = 6.2831853f * i / 64.0f, a1 = 6.2831853f * (i + 1) / 64.0f;
    fan.push_back({c, c + 100.0f * glm::vec2(std::cos(a0), std::sin(a0)),
                   c + 100.0f * glm::vec2(std::cos(a1), std::sin(a1))});
  }
  RTree tree(TrianglesMesh(fan));
  // 0.01 of the hull's 200-wide box; fewer points than the 65 of the ring.
  EXPECT_NEAR(tree.outline_tolerance(), 2.0f, 1e-3f);
  EXPECT_LT(tree.outline().size(), 65u);
  EXPECT_GT(tree.outline().size(), 4u);
  // The box starts inside out, so that the first joined point sets both corners.
  rect simplified;
  simplified.smaller = glm::vec2(1e9f);
  simplified.larger = glm::vec2(-1e9f);
  for (glm::vec2 p : tree.outline()) simplified = simplified.Join(p);

  const rect b = tree.Bounds(glm::mat4(1.0f));
  // The simplified outline may cut inside the real hull by up to the tolerance; growing each side
  // by it makes up for that.
  EXPECT_FLOAT_EQ(b.Left(), simplified.Left() - tree.outline_tolerance());
  EXPECT_FLOAT_EQ(b.Top(), simplified.Top() + tree.outline_tolerance());
  EXPECT_EQ(tree.Bounds(glm::mat4(1.0f)), b);
  // The second call with an equal matrix was answered from the cache.
  EXPECT_EQ(tree.bounds_computations(), 1u);

  // Scaled by 3 about the origin: the growth scales too.
  const glm::mat4 m = glm::scale(glm::mat4(1.0f), glm::vec3(3, 3, 1));
  const rect scaled = tree.Bounds(m);
  EXPECT_EQ(tree.bounds_computations(), 2u);
  // The tolerance is carried through the matrix as well, so a growth of 2 becomes 6.
  EXPECT_NEAR(scaled.Left(), 3 * simplified.Left() - 3 * tree.outline_tolerance(), 1e-3f);
  EXPECT_EQ(tree.Bounds(glm::mat4(1.0f)), b);
  // The cache holds a single matrix: the scaled query displaced the identity, which has to be
  // computed again.
  EXPECT_EQ(tree.bounds_computations(), 3u);
}

// The triangle's closed ring has 4 points and is not simplified at all. The square's has 5 and is
// tried with a tolerance of 0.1, but no corner can go, so the hull stays and the tolerance returns
// to 0.
TEST(RTreeTest, SmallHullsStayWholeWithoutTolerance) {
  RTree triangle(TrianglesMesh({kCorner}));
  EXPECT_EQ(triangle.outline_tolerance(), 0.0f);
  EXPECT_EQ(triangle.Bounds(glm::mat4(1.0f)), rect::FromCorners({0, 0}, {10, 10}));
  RTree square(TrianglesMesh({kCorner, {{10, 0}, {10, 10}, {0, 10}}}));
  EXPECT_EQ(square.outline_tolerance(), 0.0f);
  EXPECT_EQ(square.Bounds(Placed({5, -2}, 0)), rect::FromCorners({5, -2}, {15, 8}));
}

TEST(RTreeTest, DebugMeshHasThreeVerticesPerTriangle) {
  RTree tree(TrianglesMesh({kCorner, {{20, 20}, {30, 20}, {20, 30}}}));
  const Mesh debug = tree.DebugMesh();
  ASSERT_EQ(debug.verts.size(), 6u);
  EXPECT_EQ(debug.idx, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
  // Vertex 4 is the middle corner of the second triangle, so the colour is seen to reach past the
  // first one.
  EXPECT_EQ(debug.verts[4].color, glm::vec4(1, 0, 0, 0.5f));
}

TEST(RTreeTest, AMeshWithoutTrianglesIsReportedAndMatchesNothing) {
  testing::ReportCapture capture;
  // The list constructor replaces an empty list with one empty mesh, which is why exactly one
  // report is expected.
  RTree empty{std::vector<const OptimizedMesh*>{}};
  EXPECT_FALSE(empty.Intersects(rect::FromCorners({-1e6f, -1e6f}, {1e6f, 1e6f}), glm::mat4(1.0f)));
  std::vector<std::string> texts = capture.TakeTexts();
  ASSERT_EQ(texts.size(), 1u);
  // Searching backwards from position 0 can match at the start only, so this is a prefix test and
  // the rest of the text is free.
  EXPECT_EQ(texts[0].rfind("expected ntris_ > 0 in ", 0), 0u) << texts[0];
}

TEST(RTreeTest, IndicesOutsideTheVerticesAreSkipped) {
  testing::ReportCapture capture;
  OptimizedMesh mesh = TrianglesMesh({kCorner, {{20, 20}, {30, 20}, {20, 30}}});
  // Index 4 belongs to the second triangle, and 200 is far past the vertices of two triangles, so
  // that triangle is dropped as incomplete.
  mesh.idx[4] = 200;
  mesh.idx.push_back(0);  // a partial triangle
  RTree tree(mesh);
  EXPECT_EQ(tree.size(), 1u);
  EXPECT_TRUE(tree.Intersects(rect::FromCorners({1, 1}, {2, 2}), glm::mat4(1.0f)));
  // This square lies inside the second triangle as it was before the damage, so a hit would mean
  // it had been stored.
  EXPECT_FALSE(tree.Intersects(rect::FromCorners({21, 21}, {22, 22}), glm::mat4(1.0f)));
  EXPECT_EQ(capture.TakeReports(), 1);  // the count not a multiple of 3
}

}  // namespace
}  // namespace spatial
}  // namespace quillora

namespace quillora {
namespace spatial {
namespace {

TEST(RTreeTest, AThinHullKeepsItsPointsWhenSimplifyingWouldEmptyIt) {
  // Nearly collinear: every hull point lies within the tolerance of the
  // others' chords, so the simplified ring would be degenerate.
  RTree tree(testing::TrianglesMesh(
      {{{0, 0}, {2, 0.0001f}, {4000, 0.0002f}}, {{1000, 0}, {2000, 0.0003f}, {3000, 0.0001f}}}));
  // Four points are the least a closed triangle needs. The tolerance for a 4000-wide box would be
  // 40, far above these heights; whether the hull is kept or the box's corners stand in, it ends
  // at 0.
  ASSERT_GE(tree.outline().size(), 4u);
  EXPECT_EQ(tree.outline_tolerance(), 0.0f);
  const rect b = tree.Bounds(glm::mat4(1.0f));
  // An empty outline would leave the bounds inside out, with the left edge beyond the right.
  EXPECT_TRUE(b.IsWellOrdered());
  EXPECT_LE(b.Left(), 0.0f);
  EXPECT_GE(b.Right(), 4000.0f);
}

TEST(RTreeTest, AHullThatLosesPointsFallsBackToTheBoxOfAllPoints) {
  // Almost on one vertical line: the float hull of these drops points.
  const glm::vec2 a{0.0f, 4095.0f}, b{1.192101706237736e-07f, 2.718519020790145e-43f},
      c{7.450580596923828e-09f, 8.0f};
  RTree tree(testing::TrianglesMesh({{a, b, c}}));
  const rect bounds = tree.Bounds(glm::mat4(1.0f));
  // The box must hold all three points, including any the hull lost, or a lookup by bounds could
  // pass over the element.
  for (const glm::vec2& p : {a, b, c}) {
    EXPECT_TRUE(p.x >= bounds.Left() && p.x <= bounds.Right()) << p.x;
    EXPECT_TRUE(p.y >= bounds.Bottom() && p.y <= bounds.Top()) << p.y;
  }
  EXPECT_EQ(tree.outline_tolerance(), 0.0f);
}

}  // namespace
}  // namespace spatial
}  // namespace quillora
