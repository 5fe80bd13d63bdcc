/*
 * Runs the tessellator against the real GLU and judges the meshes by vertex and index counts,
 * signed triangle areas and captured log lines. Square and V build the outlines, and CoveredArea
 * both sums a mesh and checks its orientation. Areas tell the winding rules apart without
 * depending on how GLU cuts a shape into triangles. Several tests call one object repeatedly on
 * purpose, to see what is appended, what Clear drops and what persists.
 */
#include "engine/geometry/tess/tessellation.h"

#include <GL/glu.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {

// Sits outside the unnamed namespace because the friend declaration in Tesselator names a class of
// quillora itself.
class TesselatorTestPeer {
 public:
  static void ReportGluError(Tesselator* t, unsigned int code) { Tesselator::OnError(code, t); }
  static double Property(Tesselator* t, GLenum which) {
    GLdouble value = 0;
    gluGetTessProperty(t->glu_tess_, which, &value);
    return value;
  }
};

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

vertex V(float x, float y, glm::vec4 color = glm::vec4(0)) {
  vertex v(glm::vec2(x, y));
  v.color = color;
  return v;
}

std::vector<vertex> Square(float x0, float y0, float size) {
  return {V(x0, y0), V(x0 + size, y0), V(x0 + size, y0 + size), V(x0, y0 + size)};
}

// t is an offset into idx, not a triangle number. The cross product is positive for
// counter-clockwise corners: (0, 0), (10, 0), (10, 10) gives 10 * 10 - 0 * 10 = 100.
float DoubledArea(const Mesh& m, size_t t) {
  const glm::vec2 a = m.verts[m.idx[t]].position, b = m.verts[m.idx[t + 1]].position,
                  c = m.verts[m.idx[t + 2]].position;
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Overlapping triangles would count twice, so matching the expected area also speaks against
// overlaps. Writing t + 2 < size avoids unsigned wrap-around on an empty mesh.
float CoveredArea(const Mesh& m) {
  float area = 0;
  for (size_t t = 0; t + 2 < m.idx.size(); t += 3) {
    const float doubled = DoubledArea(m, t);
    EXPECT_GT(doubled, 0) << "triangle " << t / 3 << " is not counter-clockwise";
    area += doubled / 2;
  }
  return area;
}

TEST(TesselatorTest, GluIsSetUpForNonzeroWindingAtTolerance0002) {
  Tesselator t;
  // 100131 and 100130 are the raw values of GLU's nonzero and odd rules: the constructor sets the
  // first, and TessellateContours switches to the second.
  EXPECT_EQ(TesselatorTestPeer::Property(&t, GLU_TESS_WINDING_RULE), 100131);
  EXPECT_EQ(TesselatorTestPeer::Property(&t, GLU_TESS_TOLERANCE), 0.002);
  t.TessellateContours({Square(0, 0, 1)});
  EXPECT_EQ(TesselatorTestPeer::Property(&t, GLU_TESS_WINDING_RULE), 100130);
  // The normal (0, 0, 1) makes every triangle counter-clockwise, even from a
  // clockwise contour.
  std::vector<vertex> clockwise = Square(0, 0, 10);
  std::reverse(clockwise.begin(), clockwise.end());
  Tesselator u;
  ASSERT_TRUE(u.TessellateContour(clockwise));
  EXPECT_FLOAT_EQ(CoveredArea(u.mesh()), 100);
}

TEST(TesselatorTest, ASquareGivesFourVerticesAndTwoTriangles) {
  Tesselator t;
  ASSERT_TRUE(t.TessellateContour(Square(0, 0, 10)));
  EXPECT_EQ(t.mesh().verts.size(), 4u);
  EXPECT_EQ(t.mesh().idx.size(), 6u);
  EXPECT_TRUE(t.mesh().crossing_idx.empty());
  EXPECT_FLOAT_EQ(CoveredArea(t.mesh()), 100);
}

TEST(TesselatorTest, OnlyBitIdenticalPositionsShareAVertex) {
  Tesselator t;
  ASSERT_TRUE(t.TessellateContour(Square(0, 0, 10)));
  ASSERT_TRUE(t.TessellateContour(Square(0, 0, 10)));  // appended: every position known
  EXPECT_EQ(t.mesh().verts.size(), 4u);
  EXPECT_EQ(t.mesh().idx.size(), 12u);
  std::vector<vertex> moved = Square(0, 0, 10);
  // One float step above 10: the smallest move that makes a new position, so just this corner adds
  // a fifth vertex.
  moved[2].position.x = std::nextafter(10.0f, 11.0f);
  ASSERT_TRUE(t.TessellateContour(moved));
  EXPECT_EQ(t.mesh().verts.size(), 5u);
  // Signed zeros are one position.
  Tesselator z;
  std::vector<vertex> negative_zero = Square(0, 0, 10);
  ASSERT_TRUE(z.TessellateContour(negative_zero));
  // Starts from a mesh that already holds (0, 0), so a hash that told the zeros apart would add a
  // fifth vertex.
  negative_zero[0].position = glm::vec2(-0.0f, -0.0f);
  ASSERT_TRUE(z.TessellateContour(negative_zero));
  EXPECT_EQ(z.mesh().verts.size(), 4u);
}

TEST(TesselatorTest, AFigureEightGainsAMixedVertexAtItsCrossing) {
  Tesselator t;
  const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
  // The diagonals (0, 0)-(10, 10) and (10, 0)-(0, 10) cross at (5, 5), halfway along both. Each
  // end therefore weighs 0.25, and the expected colour is (0.5, 0.5, 0.5, 1). The lobes wind in
  // opposite directions, and neither winding is 0.
  ASSERT_TRUE(t.TessellateContour(
      {V(0, 0, red), V(10, 10, green), V(10, 0, blue), V(0, 10, white)}));
  const Mesh& m = t.mesh();
  EXPECT_EQ(m.idx.size(), 6u);  // both lobes filled under the nonzero rule
  ASSERT_EQ(m.crossing_idx.size(), 1u);
  const vertex& crossing = m.verts[m.crossing_idx[0]];
  EXPECT_NEAR(crossing.position.x, 5, 1e-5);
  EXPECT_NEAR(crossing.position.y, 5, 1e-5);
  const glm::vec4 mix = (red + green + blue + white) * 0.25f;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(crossing.color[i], mix[i], 1e-5) << i;
}

TEST(TesselatorTest, TheOddRuleLeavesAHoleThatTheNonzeroRuleFills) {
  const std::vector<vertex> outer = Square(0, 0, 10);
  const std::vector<vertex> inner = Square(3, 3, 4);  // same orientation: winding 2 inside
  Tesselator odd;
  ASSERT_TRUE(odd.TessellateContours({outer, inner}));
  // 10 * 10 minus the 4 * 4 hole.
  EXPECT_FLOAT_EQ(CoveredArea(odd.mesh()), 84);
  // The rule stays odd for later calls on the object.
  odd.Clear();
  // Going round the square twice gives winding 2 everywhere inside: even, so the odd rule emits
  // nothing, yet nonzero, so the other object fills all 100.
  std::vector<vertex> doubled = outer;
  doubled.insert(doubled.end(), outer.begin(), outer.end());
  ASSERT_TRUE(odd.TessellateContour(doubled));
  EXPECT_TRUE(odd.mesh().idx.empty());
  Tesselator nonzero;
  ASSERT_TRUE(nonzero.TessellateContour(doubled));
  EXPECT_FLOAT_EQ(CoveredArea(nonzero.mesh()), 100);
}

TEST(TesselatorTest, ClearThenTheSameOutlineGivesTheSameMesh) {
  FatLine line(20, TipType::Round, 30, 30);
  line.set_radius(3, 3);
  const glm::vec2 path[] = {{0, 0}, {10, 2}, {20, 0}, {22, 10}, {12, 12}, {10, 4}};
  for (size_t i = 0; i < 6; ++i) line.Extrude(vertex(path[i]), i, false, true);
  line.BuildEndCap();
  Tesselator t;
  ASSERT_TRUE(t.Tessellate(line, true));
  // A copy, since mesh() returns a reference to the object that Clear is about to empty.
  const Mesh first = t.mesh();
  EXPECT_FALSE(first.idx.empty());
  // Called for its orientation checks alone; the area of this bent line is not compared.
  CoveredArea(first);
  t.Clear();
  ASSERT_TRUE(t.Tessellate(line, true));
  EXPECT_EQ(t.mesh().idx, first.idx);
  ASSERT_EQ(t.mesh().verts.size(), first.verts.size());
  for (size_t i = 0; i < first.verts.size(); ++i) {
    EXPECT_EQ(t.mesh().verts[i].position, first.verts[i].position);
  }
  EXPECT_EQ(t.mesh().crossing_idx, first.crossing_idx);
}

TEST(TesselatorTest, WithoutTheEndCapTheOpenEndIsClosedByAStraightEdge) {
  FatLine line(20, TipType::Round, 30, 30);
  line.set_radius(2, 2);
  for (int i = 0; i < 3; ++i) line.Extrude(vertex({10.0f * i, 0}), i, false, true);
  line.BuildEndCap();
  Tesselator with_cap, without_cap;
  ASSERT_TRUE(with_cap.Tessellate(line, true));
  ASSERT_TRUE(without_cap.Tessellate(line, false));
  // The sides reach the last point only through the end cap: without it the
  // outline is the start half disc and the 10 x 4 band to the middle point.
  const float half_disc = static_cast<float>(M_PI) * 2;
  // The path is 20 long and 4 wide, so the full band covers 80 and each half disc of radius 2 adds
  // 2 * pi, about 6.28. The margin of 0.5 allows for round caps made of straight edges.
  EXPECT_NEAR(CoveredArea(without_cap.mesh()), 40 + half_disc, 0.5);
  EXPECT_NEAR(CoveredArea(with_cap.mesh()), 80 + 2 * half_disc, 0.5);
}

TEST(TesselatorTest, NonFinitePositionsNeverReachGlu) {
  const float kBad[] = {std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()};
  for (float bad : kBad) {
    testing::ReportCapture capture;
    Tesselator t;
    // Fills the mesh first, so the empty checks below show that a refusal also discards what
    // earlier calls had appended.
    ASSERT_TRUE(t.TessellateContour(Square(0, 0, 10)));
    std::vector<vertex> contour = Square(20, 0, 10);
    contour[2].position.y = bad;
    EXPECT_FALSE(t.TessellateContour(contour)) << bad;
    EXPECT_TRUE(t.mesh().verts.empty());
    EXPECT_TRUE(t.mesh().idx.empty());
    const auto lines = capture.TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, testing::ReportCapture::kError);
    EXPECT_THAT(lines[0].text, HasSubstr("non-finite"));
    // The object still works.
    EXPECT_TRUE(t.TessellateContour(Square(0, 0, 10)));
    // Exactly one square's indices: nothing of the refused contour or of the first square is left.
    EXPECT_EQ(t.mesh().idx.size(), 6u);
  }
}

TEST(TesselatorTest, MoreVerticesThan16BitIndicesAddressFail) {
  testing::ReportCapture capture;
  std::vector<vertex> ring;
  // Neighbouring points lie about 0.09 apart on a circle of radius 1000, far more than a float
  // step there, so no two merge and the ring really needs 70000 vertices.
  const int n = 70000;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    ring.push_back(V(static_cast<float>(1000 * std::cos(a)), static_cast<float>(1000 * std::sin(a))));
  }
  Tesselator t;
  EXPECT_FALSE(t.TessellateContour(ring));
  EXPECT_TRUE(t.mesh().verts.empty());
  EXPECT_TRUE(t.mesh().idx.empty());
  EXPECT_THAT(capture.TakeTexts(), ElementsAre(HasSubstr("more than 65536 vertices")));
  // Below the limit again, and on the same object: the overflow flag must not carry over into this
  // call.
  ring.resize(60000);
  EXPECT_TRUE(t.TessellateContour(ring));
  EXPECT_EQ(t.mesh().verts.size(), 60000u);
}

TEST(TesselatorTest, AGluErrorIsLoggedAndFailsTheTessellation) {
  testing::ReportCapture capture;
  Tesselator t;
  // Raised with no polygon open, so the flag has to survive until the next tessellation, which
  // then returns false although GLU itself succeeds.
  TesselatorTestPeer::ReportGluError(&t, GLU_TESS_MISSING_END_POLYGON);
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("tessellation error: 0x18739"));
  // The polygon during which GLU failed is reported; the mesh keeps what came.
  EXPECT_FALSE(t.TessellateContour(Square(0, 0, 10)));
  EXPECT_EQ(t.mesh().idx.size(), 6u);
  // The failed call used up the flag, so the same outline now succeeds.
  EXPECT_TRUE(t.TessellateContour(Square(0, 0, 10)));
}

}  // namespace
}  // namespace quillora
