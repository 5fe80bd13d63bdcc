/*
 * Exercises the stroke outline one step at a time: which points are accepted, how caps and sides
 * are seeded, what the vertex callback sees, how tails are thinned, and how lines are continued,
 * copied and joined. Most tests use a round tip with 20 tip points and a small radius, feed points
 * along a horizontal line and then count or compare the stored vertices. The expected counts
 * depend on the round tip giving a ten-vertex half circle as its start cap.
 */
#include "engine/geometry/line/fat_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

FatLine RoundLine() { return FatLine(20, TipType::Round, 30.0f, 30.0f); }

// Inner vertices lie exactly on the line between the ends, so simplification is free to drop them
// all.
std::vector<vertex> Collinear(int n) {
  std::vector<vertex> side;
  for (int i = 0; i < n; ++i) side.emplace_back(glm::vec2(i, 0));
  return side;
}

TEST(FatLineTest, ATooClosePointIsRefusedUnlessForced) {
  FatLine line = RoundLine();
  line.set_min_distance(2);
  ASSERT_TRUE(line.Extrude(vertex({0, 0}), 0, false, true));
  const struct {
    glm::vec2 p;
    bool force;
    bool accepted;
    glm::vec2 stored;
  } kCases[] = {
      {{1, 0}, false, false, {}},
      {{1, 0}, true, true, {1, 0}},          // forced, kept where it is
      {{1.0005f, 0}, true, true, {1.002f, 0}},  // below 0.001 away: moved right
      {{5, 0}, false, true, {5, 0}},
  };
  for (const auto& c : kCases) {
    const size_t before = line.pts().size();
    EXPECT_EQ(line.Extrude(vertex(c.p), 1, c.force, true), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(line.pts().size(), before);
      continue;
    }
    ASSERT_EQ(line.pts().size(), before + 1);
    EXPECT_FLOAT_EQ(line.pts().back().v.position.x, c.stored.x);
    EXPECT_FLOAT_EQ(line.pts().back().v.position.y, c.stored.y);
  }
}

TEST(FatLineTest, AOnePointEndCapIsAClosedCircle) {
  FatLine line = RoundLine();
  line.set_radius(3, 3);
  line.Extrude(vertex({5, 5}), 0, false, true);
  line.BuildEndCap();
  const std::vector<vertex>& cap = line.end_cap();
  ASSERT_EQ(cap.size(), 20u);
  EXPECT_NEAR(cap.front().position.x, 8, 1e-5);
  // The circle repeats its first vertex at the end, so 20 vertices span 19 steps.
  EXPECT_NEAR(cap.back().position.x, cap.front().position.x, 1e-5);
  EXPECT_NEAR(cap.back().position.y, cap.front().position.y, 1e-5);
  for (const vertex& v : cap) EXPECT_NEAR(glm::length(v.position - glm::vec2(5, 5)), 3, 1e-5);
  // Clockwise: the second point lies below the centre.
  EXPECT_LT(cap[1].position.y, 5);
}

TEST(FatLineTest, ClearResetsRadiusBoundsAndAttributes) {
  FatLine line = RoundLine();
  line.set_radius(7, 7);
  line.pressure = 0.5f;
  line.Extrude(vertex({0, 0}), 0, false, true);
  line.Extrude(vertex({10, 0}), 1, false, true);
  line.Clear();
  EXPECT_EQ(line.min_radius(), 888888.0f);
  EXPECT_EQ(line.max_radius(), 0);
  EXPECT_EQ(line.pressure, -1);
  EXPECT_EQ(line.tilt, 0);
  EXPECT_EQ(line.orientation, 0);
  EXPECT_TRUE(line.pts().empty() && line.fwd().empty() && line.back().empty() &&
              line.start_cap().empty() && line.end_cap().empty());
  EXPECT_EQ(line.radius(), 7);  // kept
  // Clear keeps the radius but resets the bounds, so one new point must bring both bounds to 7.
  line.Extrude(vertex({0, 0}), 0, false, true);
  EXPECT_EQ(line.min_radius(), 7);
  EXPECT_EQ(line.max_radius(), 7);
}

TEST(FatLineTest, TwoPointsBuildTheStartCapAndTheSidesMeetIt) {
  FatLine line = RoundLine();
  line.set_radius(2, 2);
  line.Extrude(vertex({0, 0}), 0, false, true);
  // One point gives no direction, so no side can exist yet.
  EXPECT_TRUE(line.fwd().empty());
  line.Extrude(vertex({10, 0}), 1, false, true);
  ASSERT_EQ(line.back().size(), 1u);
  ASSERT_EQ(line.fwd().size(), 1u);
  // The first of the ten cap vertices went to the back side instead.
  ASSERT_EQ(line.start_cap().size(), 9u);  // the 10-point half circle after its first point
  EXPECT_EQ(line.start_cap().back().position, line.fwd().front().position);
  line.Extrude(vertex({20, 0}), 2, false, true);
  EXPECT_EQ(line.fwd().size(), 2u);
  EXPECT_EQ(line.back().size(), 2u);
}

TEST(FatLineTest, VertexCallbackSeesEveryStoredVertexAndMayChangeIt) {
  FatLine line = RoundLine();
  line.set_radius(2, 2);
  int calls = 0;
  // Both points share one time, radius and pressure, so the callback can check fixed values. The
  // last input is (10, 0) on every call because the first point alone stores no vertices.
  line.set_vertex_callback([&](const vertex& last, float radius, InputTimeS time, float pressure,
                               vertex* v, std::vector<vertex>* side) {
    ++calls;
    EXPECT_EQ(radius, 2);
    EXPECT_EQ(pressure, 0.25f);
    EXPECT_EQ(time, 1.5);
    EXPECT_EQ(last.position, glm::vec2(10, 0));
    EXPECT_NE(side, nullptr);
    v->color = glm::vec4(1, 0, 0, 1);
  });
  line.pressure = 0.25f;
  line.Extrude(vertex({0, 0}), 1.5, false, true);
  line.Extrude(vertex({10, 0}), 1.5, false, true);
  // One back vertex, nine cap vertices and one forward vertex; the last cap vertex goes through
  // the callback twice, once for each place it is stored.
  EXPECT_EQ(calls, 1 + 9 + 1);
  for (const vertex& v : line.start_cap()) EXPECT_EQ(v.color, glm::vec4(1, 0, 0, 1));
}

TEST(SimplifyTailTest, KeepsTheWindowEndsAndFarVertices) {
  std::vector<vertex> side = Collinear(20);
  // The window covers indices 5 to 19. Everything between those two is collinear and goes, leaving
  // 5 + 2 vertices.
  SimplifyTail(&side, 15, 0.1f);
  // The first five are outside the window; of the window only its ends stay.
  ASSERT_EQ(side.size(), 7u);
  EXPECT_EQ(side[4].position, glm::vec2(4, 0));
  EXPECT_EQ(side[5].position, glm::vec2(5, 0));
  EXPECT_EQ(side[6].position, glm::vec2(19, 0));

  const struct {
    float offset;
    size_t kept;
  } kCases[] = {{0.09f, 2}, {0.11f, 3}};  // 0.1 squared is the threshold
  for (const auto& c : kCases) {
    std::vector<vertex> bent = Collinear(5);
    bent[2].position.y = c.offset;
    SimplifyTail(&bent, 15, 0.1f);
    EXPECT_EQ(bent.size(), c.kept) << c.offset;
  }
  // With two vertices there is nothing between the ends, so the call returns early.
  std::vector<vertex> two = Collinear(2);
  SimplifyTail(&two, 15, 0.1f);
  EXPECT_EQ(two.size(), 2u);
}

TEST(FatLineTest, AContinuedLineHasNoStartCapAndBeginsAtTheOthersEnd) {
  FatLine first = RoundLine();
  first.set_radius(2, 2);
  for (int i = 0; i < 4; ++i) first.Extrude(vertex({10.0f * i, 0}), i, false, true);
  FatLine second = RoundLine();
  // A line with no points is refused before anything is changed, so `second` is still empty for
  // the real call below.
  EXPECT_FALSE(second.SetStartCapToLineBack(RoundLine()));
  ASSERT_TRUE(second.SetStartCapToLineBack(first));
  EXPECT_TRUE(second.continues_line());
  EXPECT_TRUE(second.start_cap().empty());
  EXPECT_EQ(second.fwd().front().position, first.fwd().back().position);
  EXPECT_EQ(second.back().front().position, first.back().back().position);
  // Taken from the last point of `first`, replacing the 30 that `second` was made with.
  EXPECT_EQ(second.radius(), 2);
  // This is the second point of the continued line, the step at which an ordinary line would build
  // its start cap.
  second.Extrude(vertex({40, 0}), 4, false, true);
  EXPECT_TRUE(second.start_cap().empty());
  EXPECT_GE(second.fwd().size(), 2u);
}

TEST(FatLineTest, AChiselLineHasOpenEnds) {
  FatLine line(20, TipType::Chisel, 30, 30);
  line.orientation = 1;
  for (int i = 0; i < 5; ++i) line.Extrude(vertex({10.0f * i, 0}), i, false, true);
  // Five points are enough for an end cap, so an empty one means that the chisel tip model
  // returned no vertices.
  line.BuildEndCap();
  EXPECT_TRUE(line.start_cap().empty());
  EXPECT_TRUE(line.end_cap().empty());
}

TEST(FatLineTest, ChecksOfTheGeometryStepsAreReported) {
  testing::ReportCapture capture;
  FatLine line = RoundLine();
  // An empty line breaks the minimum of each step: one point for the end cap, two for the start
  // cap and three for extending. Each call reports once and returns without touching the geometry.
  line.BuildEndCap();
  line.BuildStartCap();
  line.ExtendLine();
  EXPECT_EQ(capture.TakeReports(), 3);
  EXPECT_TRUE(line.end_cap().empty());
}

TEST(FatLineTest, ACopyCarriesTheGeometryAndATipModelOfTheSameType) {
  FatLine line(20, TipType::Square, 30, 30);
  line.set_radius(2, 2);
  line.Extrude(vertex({0, 0}), 0, false, true);
  line.Extrude(vertex({10, 0}), 1, false, true);
  FatLine copy(line);
  EXPECT_EQ(copy.tip_model()->type(), TipType::Square);
  // Each line owns its model, so the types match but the pointers must differ.
  EXPECT_NE(copy.tip_model(), line.tip_model());
  EXPECT_EQ(copy.fwd().size(), line.fwd().size());
  EXPECT_EQ(copy.start_cap().size(), line.start_cap().size());
  FatLine assigned = RoundLine();
  // The target begins with a round tip, so this also covers replacing a model of another type.
  assigned = line;
  EXPECT_EQ(assigned.tip_model()->type(), TipType::Square);
  EXPECT_EQ(assigned.pts().size(), 2u);
}

TEST(FatLinesOutlineTest, JoinsCapsAndSidesInOutlineOrder) {
  EXPECT_TRUE(FatLinesOutline({}, glm::mat4(1)).empty());
  FatLine line = RoundLine();
  Camera camera;
  camera.SetScreenDim({100, 100});
  // The world window matches the screen size, so the expected positions can be taken straight from
  // the line's screen-space vertices.
  camera.SetWorldWindow(rect::FromCorners({0, 0}, {100, 100}));
  line.set_camera(camera);
  line.set_radius(2, 2);
  for (int i = 0; i < 3; ++i) line.Extrude(vertex({10.0f + 10 * i, 50}), i, false, true);
  line.BuildEndCap();
  glm::mat4 shift(1);
  // glm matrices are indexed by column first, so this is the x translation.
  shift[3][0] = 100;
  const std::vector<glm::vec2> outline = FatLinesOutline({line}, shift);
  std::vector<glm::vec2> expected;
  for (const vertex& v : line.start_cap()) expected.push_back(v.position);
  for (const vertex& v : line.fwd()) expected.push_back(v.position);
  for (const vertex& v : line.end_cap()) expected.push_back(v.position);
  for (auto v = line.back().rbegin(); v != line.back().rend(); ++v) expected.push_back(v->position);
  ASSERT_EQ(outline.size(), expected.size());
  for (size_t i = 0; i < outline.size(); ++i) {
    EXPECT_NEAR(outline[i].x, expected[i].x + 100, 1e-3);
    EXPECT_NEAR(outline[i].y, expected[i].y, 1e-3);
  }
}

}  // namespace
}  // namespace quillora
