/*
 * Runs CDR on small hand-made meshes and on tessellated strokes, and judges it mainly by the index
 * list it leaves behind. Many of the small meshes use one rhombus, whose long diagonal should flip
 * to the short one, with variants that must stay as they are. Strokes have no fixed answer, so the
 * last test compares edges and windings before and after, then repeats the in-circle test across
 * the shared edges.
 */
#include "engine/geometry/tess/cdrefinement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "engine/geometry/tess/predicates.h"
#include "engine/geometry/tess/tessellation.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

Mesh MakeMesh(std::vector<glm::vec2> points, std::vector<uint16_t> idx) {
  Mesh m;
  for (glm::vec2 p : points) m.verts.emplace_back(p);
  m.idx = std::move(idx);
  return m;
}

using Edge = std::pair<uint16_t, uint16_t>;

// Smaller index first, so two triangles that run along an edge in opposite directions count under
// one key.
Edge Key(uint16_t a, uint16_t b) { return {std::min(a, b), std::max(a, b)}; }

std::map<Edge, int> EdgeCounts(const Mesh& m) {
  std::map<Edge, int> counts;
  for (size_t t = 0; t + 2 < m.idx.size(); t += 3) {
    for (int i = 0; i < 3; ++i) ++counts[Key(m.idx[t + i], m.idx[t + (i + 1) % 3])];
  }
  return counts;
}

bool HasEdge(const Mesh& m, uint16_t a, uint16_t b) { return EdgeCounts(m).count(Key(a, b)) != 0; }

float DoubledArea(const Mesh& m, size_t t) {
  const glm::vec2 c0 = m.verts[m.idx[t]].position, c1 = m.verts[m.idx[t + 1]].position,
                  c2 = m.verts[m.idx[t + 2]].position;
  // The same expression as in CDR::AddTriangle, so the 0.01 limit used below applies the same area
  // rule.
  return (c1.x - c0.x) * (c2.y - c1.y) - (c1.y - c0.y) * (c2.x - c1.x);
}

// Left, top, right, bottom: 0-2 is the long diagonal of 4 and 1-3 the short one of 2.
const std::vector<glm::vec2> kRhombus = {{0, 0}, {2, 1}, {4, 0}, {2, -1}};

TEST(CDRTest, ARhombusFlipsToItsShortDiagonalAndStaysThere) {
  // The circle through points 0, 2 and 1 has its centre at (2, -1.5) and radius 2.5, so point 3 at
  // (2, -1) lies inside and the edge flips.
  Mesh long_split = MakeMesh(kRhombus, {0, 2, 1, 0, 3, 2});
  CDR(&long_split).Refine();
  EXPECT_FALSE(HasEdge(long_split, 0, 2));
  EXPECT_TRUE(HasEdge(long_split, 1, 3));
  for (size_t t = 0; t < 6; t += 3) EXPECT_GT(DoubledArea(long_split, t), 0);

  // Split the other way, the circle through 0, 3 and 1 has centre (1.25, 0) and radius 1.25, and
  // point 2 at (4, 0) is outside.
  Mesh short_split = MakeMesh(kRhombus, {0, 3, 1, 3, 2, 1});
  const std::vector<uint16_t> before = short_split.idx;
  CDR(&short_split).Refine();
  EXPECT_EQ(short_split.idx, before);
}

TEST(CDRTest, CocircularSquaresKeepEitherDiagonal) {
  const std::vector<glm::vec2> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  for (const std::vector<uint16_t>& idx :
       {std::vector<uint16_t>{0, 1, 2, 0, 2, 3}, std::vector<uint16_t>{0, 1, 3, 1, 2, 3}}) {
    Mesh m = MakeMesh(square, idx);
    CDR(&m).Refine();
    EXPECT_EQ(m.idx, idx);
  }
}

TEST(CDRTest, SliversClockwiseAndDegenerateTrianglesNeverFlip) {
  const struct {
    const char* name;
    std::vector<glm::vec2> points;
    std::vector<uint16_t> idx;
  } kCases[] = {
      // Doubled area exactly 0.01 on one side.
      {"sliver", {{0, 0}, {0.1f, 0.05f}, {0.2f, 0}, {0.1f, -0.5f}}, {0, 2, 1, 0, 3, 2}},
      {"clockwise", kRhombus, {0, 1, 2, 0, 3, 2}},
      {"single", kRhombus, {0, 2, 1}},
      {"repeated index", kRhombus, {0, 2, 1, 0, 0, 2}},
  };
  // In each case edge 0-2 has fewer than two registered triangles: the sliver is not above the
  // area limit, clockwise and repeated-index triangles are refused, and the single one has no
  // partner.
  for (const auto& c : kCases) {
    Mesh m = MakeMesh(c.points, c.idx);
    CDR(&m).Refine();
    EXPECT_EQ(m.idx, c.idx) << c.name;
  }
}

TEST(CDRTest, DuplicateTrianglesAreLoggedAndStay) {
  testing::ReportCapture capture;
  Mesh m = MakeMesh(kRhombus, {0, 2, 1, 0, 2, 1});
  CDR cdr(&m);
  MeshTriangle* first = nullptr;
  MeshTriangle* second = nullptr;
  EXPECT_EQ(cdr.GetTrisForSeg({0, 2}, &first, &second), 0u);
  EXPECT_THAT(capture.TakeTexts(),
              ElementsAre(HasSubstr("found duplicate tris (0, 2, 1), (0, 2, 1)")));
  // Each of the three edges meets the same pair and logs again, which is why the texts were taken
  // first.
  cdr.Refine();
  EXPECT_EQ(m.idx, (std::vector<uint16_t>{0, 2, 1, 0, 2, 1}));
}

TEST(CDRTest, BadIndexListsFailTheCheckAndAreLeftAlone) {
  testing::ReportCapture capture;
  // Each list breaks just one check: the empty one has length 0, a multiple of 3, and the other
  // has four entries.
  for (const std::vector<uint16_t>& idx : {std::vector<uint16_t>{}, std::vector<uint16_t>{0, 2, 1, 0}}) {
    Mesh m = MakeMesh(kRhombus, idx);
    CDR cdr(&m);
    cdr.Refine();
    EXPECT_EQ(m.idx, idx);
    EXPECT_EQ(capture.TakeReports(), 1);
  }
}

TEST(CDRTest, TheExaminedEdgeCapStopsTheLoopAndKeepsAValidMesh) {
  EXPECT_EQ(CDR::kMaxExaminedEdges, 500000u);
  testing::ReportCapture capture;
  Mesh m = MakeMesh(kRhombus, {0, 2, 1, 0, 3, 2});
  // Edge 0-2 is the only one with two triangles, and the cap is tested after it is handled, so its
  // flip is made before the loop stops.
  CDR(&m, 0).Refine();
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("unbounded interations in CDR!"));
  EXPECT_TRUE(HasEdge(m, 1, 3));  // the flip it made stays
}

// Random strokes through the real tessellator, then refined.
TEST(CDRTest, RefinedStrokeMeshesKeepTheirOutlineAndAreLocallyDelaunay) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> step(-12, 12);
  std::uniform_real_distribution<float> radius(1, 8);
  for (int stroke = 0; stroke < 40; ++stroke) {
    FatLine line(20, TipType::Round, 30, 30);
    glm::vec2 p(0, 0);
    for (int i = 0; i < 30; ++i) {
      line.set_radius(radius(random), 0);
      line.Extrude(vertex(p), i, false, true);
      p += glm::vec2(step(random) + 6, step(random));
    }
    line.BuildEndCap();
    Tesselator tesselator;
    ASSERT_TRUE(tesselator.Tessellate(line, true));
    Mesh m = tesselator.mesh();
    // An empty index list would fail the constructor's check.
    if (m.idx.empty()) continue;
    std::map<Edge, int> before = EdgeCounts(m);
    int clockwise_before = 0;
    for (size_t t = 0; t < m.idx.size(); t += 3) clockwise_before += DoubledArea(m, t) <= 0;
    const size_t triangles = m.idx.size();
    CDR(&m).Refine();
    ASSERT_EQ(m.idx.size(), triangles);
    std::map<Edge, int> after = EdgeCounts(m);
    std::set<Edge> boundary_before, boundary_after;
    // A flip replaces only a shared edge, so the edges used once must be the same set.
    for (const auto& [e, n] : before) if (n == 1) boundary_before.insert(e);
    for (const auto& [e, n] : after) if (n == 1) boundary_after.insert(e);
    EXPECT_EQ(boundary_after, boundary_before) << stroke;
    int clockwise_after = 0;
    for (size_t t = 0; t < m.idx.size(); t += 3) clockwise_after += DoubledArea(m, t) <= 0;
    EXPECT_EQ(clockwise_after, clockwise_before) << stroke;
    // Across each edge of two registered triangles, neither sees the other's
    // far corner inside its circumcircle.
    std::map<Edge, std::vector<size_t>> owners;
    for (size_t t = 0; t < m.idx.size(); t += 3) {
      // Refine leaves triangles this small or clockwise alone, so they need not meet the circle
      // condition.
      if (!(DoubledArea(m, t) > 0.01f)) continue;
      for (int i = 0; i < 3; ++i) owners[Key(m.idx[t + i], m.idx[t + (i + 1) % 3])].push_back(t);
    }
    for (const auto& [e, ts] : owners) {
      if (ts.size() != 2) continue;
      const size_t t1 = ts[0], t2 = ts[1];
      uint16_t far = 0;
      for (int i = 0; i < 3; ++i) {
        const uint16_t v = m.idx[t2 + i];
        if (v != e.first && v != e.second) far = v;
      }
      // For triangles on opposite sides of an edge the test is symmetric, so one direction is
      // enough.
      EXPECT_LE(InCircle(m.verts[m.idx[t1]].position, m.verts[m.idx[t1 + 1]].position,
                         m.verts[m.idx[t1 + 2]].position, m.verts[far].position),
                0)
          << stroke;
    }
  }
}

}  // namespace
}  // namespace quillora
