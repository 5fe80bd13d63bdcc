/*
 * Checks adjacency, blending and the shared shuffle, mostly on a fan of four triangles whose blue
 * centre touches every red rim vertex. Expected colours are worked out in HSV, where the blending
 * happens.
 */
#include "engine/processing/color_linearizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/colors/colors.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

const glm::vec4 kRed(1, 0, 0, 1);
const glm::vec4 kBlue(0, 0, 1, 1);

vertex V(float x, float y, glm::vec4 color) {
  vertex v(glm::vec2(x, y));
  v.color = color;
  return v;
}

// A fan of red triangles round a blue centre (vertex 0).
Mesh Fan() {
  Mesh m;
  m.verts = {V(0, 0, kBlue), V(1, 0, kRed), V(0, 1, kRed), V(-1, 0, kRed), V(0, -1, kRed)};
  m.idx = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
  return m;
}

TEST(ColorLinearizerTest, AdjacencyCountsSharedEdgesTwiceAndSkipsDegenerateTriangles) {
  Mesh m = Fan();
  // Were this triangle not skipped, it would link 1 to itself and to 3 and raise the counts below.
  m.idx.insert(m.idx.end(), {1, 1, 3});
  ColorLinearizer linearizer(&m);
  EXPECT_EQ(linearizer.adjacency().count(0), 8u);  // four spokes, each in two triangles
  EXPECT_EQ(linearizer.adjacency().count(1), 4u);
  // Four triangles with three edges each, stored in both directions, give 24.
  EXPECT_EQ(linearizer.adjacency().size(), 24u);
}

TEST(ColorLinearizerTest, CrossingVerticesMoveTowardsTheirNeighboursInHsv) {
  Mesh m = Fan();
  // Only the centre is listed, so the rim stays red and the hue falls from 0.667 to 0.6, 0.54 and
  // 0.486.
  m.crossing_idx = {0};
  ColorLinearizer(&m).SmoothSecondIndices();
  // Three passes of blend 0.1 towards red's hue 0 from blue's 2/3.
  const glm::vec4 expected = HSVtoRGB({2.0f / 3 * 0.9f * 0.9f * 0.9f, 1, 1, 1});
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(m.verts[0].color[i], expected[i], 1e-5) << i;
  for (int v = 1; v < 5; ++v) EXPECT_EQ(m.verts[v].color, kRed);
}

TEST(ColorLinearizerTest, SmoothingAllVerticesKeepsColoursInRangeAndUniformMeshesUnchanged) {
  Mesh uniform = Fan();
  // The colour goes to HSV and back, so the comparison below needs a tolerance.
  for (vertex& v : uniform.verts) v.color = glm::vec4(0.2f, 0.6f, 0.4f, 1);
  ColorLinearizer(&uniform).SmoothAllVertices();
  for (const vertex& v : uniform.verts) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(v.color[i], glm::vec4(0.2f, 0.6f, 0.4f, 1)[i], 1e-6);
  }
  Mesh mixed = Fan();
  ColorLinearizer(&mixed).SmoothAllVertices();
  EXPECT_NE(mixed.verts[0].color, kBlue);  // the centre took some red
  for (const vertex& v : mixed.verts) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_GE(v.color[i], -1e-6);
      EXPECT_LE(v.color[i], 1 + 1e-6);
    }
  }
}

TEST(ColorLinearizerTest, VerticesWithoutNeighboursOrWithAllNeighboursOnThemKeepTheirColour) {
  Mesh m;
  // The first three vertices coincide, so their distances sum to 0; the fourth is in no triangle
  // and has no adjacency entry.
  m.verts = {V(0, 0, kBlue), V(0, 0, kRed), V(0, 0, kRed), V(5, 5, kBlue)};
  m.idx = {0, 1, 2};
  ColorLinearizer linearizer(&m);
  linearizer.SmoothPass({0, 3}, 0.5f);
  EXPECT_EQ(m.verts[0].color, kBlue);
  EXPECT_EQ(m.verts[3].color, kBlue);
}

TEST(ColorLinearizerTest, AnIndexCountThatIsNoMultipleOfThreeIsReported) {
  testing::ReportCapture capture;
  Mesh m = Fan();
  // 13 indices still give 13 / 3 = 4 whole triangles.
  m.idx.push_back(3);
  ColorLinearizer linearizer(&m);
  EXPECT_EQ(capture.TakeReports(), 1);
  EXPECT_EQ(linearizer.adjacency().count(0), 8u);  // the trailing index forms no triangle
}

TEST(ShuffleIndicesTest, ThreadsShareOneLockedGenerator) {
  auto shuffle_many = [](std::vector<uint16_t>* v) {
    for (int i = 0; i < 200; ++i) ShuffleIndices(v);
  };
  std::vector<uint16_t> a(300), b(300);
  for (uint16_t i = 0; i < 300; ++i) a[i] = b[i] = i;
  // Each thread shuffles its own vector, so the generator is the only state they share.
  std::thread other(shuffle_many, &a);
  shuffle_many(&b);
  other.join();
  for (std::vector<uint16_t>* v : {&a, &b}) {
    std::vector<uint16_t> sorted = *v;
    std::sort(sorted.begin(), sorted.end());
    // Every value from 0 to 299 must still be there exactly once.
    for (uint16_t i = 0; i < 300; ++i) ASSERT_EQ(sorted[i], i);
    // A fair shuffle of 300 values has a negligible chance of ending up sorted.
    EXPECT_FALSE(std::is_sorted(v->begin(), v->end()));
  }
}

}  // namespace
}  // namespace quillora
