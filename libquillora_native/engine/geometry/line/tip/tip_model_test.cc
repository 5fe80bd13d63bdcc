/*
 * Checks the tip geometry from the bottom up: angle wrapping, common tangents with their fallback,
 * arcs, then the joins and caps of the three tip models. Most cases use lines along the x axis
 * with small radii, so the expected points can be worked out by hand. Models are fed through
 * Extend with callbacks that collect each side's vertices. The chisel tests also look at the side
 * state that the model carries from one call to the next.
 */
#include "engine/geometry/line/tip/tip_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/geometry/line/tip/chisel_tip_model.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/funcs/geo_utils.h"

namespace quillora {
namespace {

// Both radii are set alike, since the chisel takes its edge length from one and the rounding of
// its side points from the other.
FatLinePoint Point(float x, float y, float r, float orientation = 0) {
  FatLinePoint p;
  p.v = vertex(glm::vec2(x, y));
  p.radius = r;
  p.radius_y = r;
  p.orientation = orientation;
  return p;
}

void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

std::vector<glm::vec2> Positions(const std::vector<vertex>& vs) {
  std::vector<glm::vec2> out;
  for (const vertex& v : vs) out.push_back(v.position);
  return out;
}

TEST(WrapAngleTest, BringsAnglesIntoMinusPiToPi) {
  const struct {
    float in, out;
  } kCases[] = {{0, 0}, {4, 4 - kTwoPiF}, {-4, -4 + kTwoPiF}, {7, 7 - kTwoPiF},
                {-13, -13 + 2 * kTwoPiF}, {3, 3}};
  for (const auto& c : kCases) EXPECT_FLOAT_EQ(WrapAngle(c.in), c.out) << c.in;
}

TEST(WrapAngleTest, EndsForHugeAndInfiniteAngles) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // At 1.5e8 neighbouring floats are 16 apart, so taking 2pi away gives the same float back;
  // wrapping by repeated subtraction would never end.
  const float kHuge[] = {1.5e8f, -3e8f, 1e30f, -3e38f};
  // A child process under an alarm, so that an angle that never wraps fails
  // the test instead of hanging it.
  ASSERT_EXIT(
      {
        alarm(10);
        for (const float a : kHuge) WrapAngle(a);
        WrapAngle(kInf);
        WrapAngle(-kInf);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Infinity has no direction, so the result is not a number, rather than some arbitrary angle.
  EXPECT_TRUE(std::isnan(WrapAngle(kInf)));
  EXPECT_TRUE(std::isnan(WrapAngle(-kInf)));
  for (const float a : kHuge) {
    const float wrapped = WrapAngle(a);
    EXPECT_LE(std::fabs(wrapped), kPiF) << a;
    // The same direction as the exact remainder of a turn.
    const double off = std::remainder(static_cast<double>(wrapped) - std::fmod(a, kTwoPiF),
                                      static_cast<double>(kTwoPiF));
    // Compared modulo a full turn, because fmod keeps the sign of its input and may differ from
    // the wrapped angle by 2pi.
    EXPECT_NEAR(off, 0, 1e-6) << a;
  }
}

TEST(CommonTangentsTest, EqualRadiiTouchPerpendicularToTheCentreLine) {
  CircleTangents t;
  ASSERT_TRUE(CommonTangents(vertex({0, 0}), 2, vertex({10, 0}), 2, &t, 1e-6f));
  ExpectNear(t.lines[0].first.position, {0, 2});
  ExpectNear(t.lines[0].second.position, {10, 2});
  ExpectNear(t.lines[1].first.position, {0, -2});
  ExpectNear(t.lines[1].second.position, {10, -2});
}

TEST(CommonTangentsTest, UnequalRadiiTouchWhereCosTIsTheRadiusDifferenceOverDistance) {
  CircleTangents t;
  ASSERT_TRUE(CommonTangents(vertex({0, 0}), 1, vertex({10, 0}), 3, &t, 1e-6f));
  // Each touching point's radius is perpendicular to the tangent line.
  const glm::vec2 a = t.lines[0].first.position, b = t.lines[0].second.position;
  // Here cos t = (1 - 3) / 10 = -0.2, so the tangent touches near (-0.2, 0.98) and (9.4, 2.94),
  // and dir is about (9.6, 1.96). Its product with the first radius is -1.92 + 1.92 = 0.
  const glm::vec2 dir = b - a;
  EXPECT_NEAR(glm::dot(a - glm::vec2(0, 0), dir), 0, 1e-4);
  EXPECT_NEAR(glm::dot(b - glm::vec2(10, 0), dir), 0, 1e-3);
  EXPECT_GT(a.y, 0);
}

TEST(CommonTangentsTest, DegenerateCirclesHaveNoTangentsAndUseThePerpendicularFallback) {
  // Equal circles on one centre, then a small circle inside a large one, in both orders: the
  // centres are 1 apart while the radii differ by 4.
  const struct {
    glm::vec2 c1;
    float r0, r1;
  } kCases[] = {{{0, 0}, 2, 2}, {{1, 0}, 5, 1}, {{1, 0}, 1, 5}};
  for (const auto& c : kCases) {
    CircleTangents t;
    EXPECT_FALSE(CommonTangents(vertex({0, 0}), c.r0, vertex(c.c1), c.r1, &t, 1e-6f));
    const std::array<vertex, 4> points = OuterTangentPoints({0, 0}, c.c1, c.r0, c.r1);
    // Zero in each case, also for the shared centre, as atan2(0, 0) is 0. The expected points
    // therefore lie straight above and below the centres.
    const float theta = std::atan2(c.c1.y, c.c1.x);
    ExpectNear(points[0].position, PointAtAngle({0, 0}, theta + kPiF / 2, c.r0).position);
    ExpectNear(points[1].position, PointAtAngle(c.c1, theta + kPiF / 2, c.r1).position);
    ExpectNear(points[2].position, PointAtAngle({0, 0}, theta - kPiF / 2, c.r0).position);
    ExpectNear(points[3].position, PointAtAngle(c.c1, theta - kPiF / 2, c.r1).position);
  }
}

TEST(CommonTangentsTest, MissingOutputIsAFailedCheck) {
  // Catches the report of the failed check, so that it can be counted and its text read.
  testing::ReportCapture capture;
  EXPECT_FALSE(CommonTangents(vertex({0, 0}), 1, vertex({5, 0}), 1, nullptr, 1e-6f));
  EXPECT_EQ(capture.TakeReports(), 1);
  EXPECT_THAT(capture.TakeTexts(), ::testing::Contains(::testing::HasSubstr("expected out")));
}

TEST(ArcPointsTest, CountFollowsTheSweptAngleWithTwoAtLeast) {
  const struct {
    float sweep;
    size_t count;
  } kCases[] = {{0.1f, 2}, {0.0f, 2}, {kTwoPiF, 20}, {kPiF, 10}, {kPiF / 2, 5}};
  // A sweep of 0.1 gives 20 * 0.1 / 2pi = 0.32, which rounds to 0 and is raised to 2. Even a zero
  // sweep yields two points, both at the same place.
  for (const auto& c : kCases) {
    const std::vector<vertex> arc = ArcPoints({1, 1}, 20, 3, 0.5f, 0.5f + c.sweep);
    ASSERT_EQ(arc.size(), c.count) << c.sweep;
    ExpectNear(arc.front().position, PointAtAngle({1, 1}, 0.5f, 3).position);
    ExpectNear(arc.back().position, PointAtAngle({1, 1}, 0.5f + c.sweep, 3).position);
  }
}

TEST(RoundTipModelTest, StraightContinuationJoinsEachSideInOnePoint) {
  auto model = CreateTipModel(TipType::Round);
  std::vector<vertex> fwd, back;
  model->Extend(Point(0, 0, 5), Point(10, 0, 5), Point(20, 0, 5), 20,
                [&](const vertex& v) { fwd.push_back(v); }, [&](const vertex& v) { back.push_back(v); });
  // The arriving segment ends at (10, 5), exactly where the leaving one starts, so they meet there
  // and no arc is made.
  ASSERT_EQ(fwd.size(), 1u);
  ASSERT_EQ(back.size(), 1u);
  ExpectNear(fwd[0].position, {10, 5});
  ExpectNear(back[0].position, {10, -5});
}

TEST(RoundTipModelTest, ARightTurnGetsAnArcOutsideAndTheSegmentEndsInsideWhenTheyMiss) {
  auto model = CreateTipModel(TipType::Round);
  std::vector<vertex> fwd, back;
  // Right angle to the right (clockwise): the forward (left) side is outer.
  model->Extend(Point(0, 0, 1), Point(10, 0, 1), Point(10, -10, 1), 20,
                [&](const vertex& v) { fwd.push_back(v); }, [&](const vertex& v) { back.push_back(v); });
  ASSERT_EQ(fwd.size(), 5u);  // a quarter circle of a 20-point circle
  ExpectNear(fwd.front().position, {10, 1});
  ExpectNear(fwd.back().position, {11, 0});
  for (const vertex& v : fwd) EXPECT_NEAR(glm::length(v.position - glm::vec2(10, 0)), 1, 1e-4);
  // Inside, the offset segments cross at one point.
  ASSERT_EQ(back.size(), 1u);
  // The arriving back segment runs along y = -1 and the leaving one along x = 9.
  ExpectNear(back[0].position, {9, -1});
}

TEST(RoundTipModelTest, CapsRunFromTheBackSideRoundTheEndToTheForwardSide) {
  auto model = CreateTipModel(TipType::Round);
  const std::vector<vertex> start = model->StartCap(Point(0, 0, 2), Point(10, 0, 2), 20);
  ASSERT_EQ(start.size(), 10u);
  ExpectNear(start.front().position, {0, -2});
  ExpectNear(start.back().position, {0, 2});
  // Ten points over half a circle are 20 degrees apart, so the sixth is 10 degrees past the
  // leftmost point. That is 2 * sin(10 degrees) = 0.35 off in y, hence the wide tolerance.
  ExpectNear(start[start.size() / 2].position, {-2, 0}, 0.4f);
  for (const vertex& v : start) EXPECT_LE(v.position.x, 1e-4);
  const std::vector<vertex> end = model->EndCap(Point(0, 0, 2), Point(10, 0, 2), 20);
  ASSERT_EQ(end.size(), 10u);
  ExpectNear(end.front().position, {10, 2});
  ExpectNear(end.back().position, {10, -2});
  for (const vertex& v : end) EXPECT_GE(v.position.x, 10 - 1e-4);
}

TEST(SquareTipModelTest, CapsAreSquaredOffOneRadiusBeyondTheEnds) {
  auto model = CreateTipModel(TipType::Square);
  // Compared exactly, so the expected corners are built with the same PointAtAngle calls as the
  // cap.
  EXPECT_THAT(Positions(model->EndCap(Point(0, 0, 2), Point(10, 0, 2), 20)),
              ::testing::Pointwise(::testing::Eq(), std::vector<glm::vec2>{
                                                        PointAtAngle({10, 0}, kPiF / 2, 2).position,
                                                        PointAtAngle({12, 0}, kPiF / 2, 2).position,
                                                        PointAtAngle({12, 0}, -kPiF / 2, 2).position,
                                                        PointAtAngle({10, 0}, -kPiF / 2, 2).position}));
  const std::vector<vertex> end = model->EndCap(Point(0, 0, 2), Point(10, 0, 2), 20);
  ExpectNear(end[1].position, {12, 2});
  ExpectNear(end[2].position, {12, -2});
  // Different radii show that the start cap uses the radius of its own end, 3, and not that of the
  // next point.
  const std::vector<vertex> start = model->StartCap(Point(0, 0, 3), Point(10, 0, 2), 20);
  ASSERT_EQ(start.size(), 4u);
  ExpectNear(start[0].position, {0, -3});
  ExpectNear(start[1].position, {-3, -3});
  ExpectNear(start[2].position, {-3, 3});
  ExpectNear(start[3].position, {0, 3});
}

TEST(TipModelFactoryTest, MakesEachTypeAndRefusesOthers) {
  for (TipType type : {TipType::Round, TipType::Square, TipType::Chisel}) {
    EXPECT_EQ(CreateTipModel(type)->type(), type);
  }
  testing::ReportCapture capture;
  // No enum value is 7, so the factory falls through its switch, reports once and returns null.
  EXPECT_EQ(CreateTipModel(static_cast<TipType>(7)), nullptr);
  EXPECT_EQ(capture.TakeReports(), 1);
}

TEST(ChiselTipModelTest, CapsAreEmpty) {
  ChiselTipModel model;
  EXPECT_TRUE(model.StartCap(Point(0, 0, 2), Point(10, 0, 2), 20).empty());
  EXPECT_TRUE(model.EndCap(Point(0, 0, 2), Point(10, 0, 2), 20).empty());
}

TEST(ChiselTipModelTest, AnEdgeAcrossTheLinePutsOneEndOnEachSide) {
  ChiselTipModel model;
  std::vector<vertex> fwd, back;
  // The edge points left, across a line going right.
  model.Extend(Point(0, 0, 2), Point(10, 0, 2, kPiF / 2), Point(20, 0, 2), 20,
               [&](const vertex& v) { fwd.push_back(v); }, [&](const vertex& v) { back.push_back(v); });
  // The side points take radius_y, while the edge is twice the radius long: its end lies 4 above
  // or below the centre.
  EXPECT_EQ(model.forward_side().cur.radius, 2);
  EXPECT_EQ(model.back_side().cur.radius, 2);
  const glm::vec2 a = model.forward_side().cur.v.position, b = model.back_side().cur.v.position;
  // Accepts either side for either end; what matters is that they are split.
  EXPECT_TRUE((a == glm::vec2(10, 0) && std::fabs(b.y - 4) < 1e-4) ||
              (b == glm::vec2(10, 0) && std::fabs(a.y - 4) < 1e-4));
  // A split edge gives both sides a point, so nothing has to wait.
  EXPECT_FALSE(model.forward_side().pending[0].is_set());
  EXPECT_FALSE(model.back_side().pending[0].is_set());
}

TEST(ChiselTipModelTest, ALineAlongTheEdgeLeavesAPendingPairOnTheOtherSide) {
  ChiselTipModel model;
  const float orientation = 0.5f, r = 2;
  const glm::vec2 p1(10, 0);
  const glm::vec2 along =
      p1 + 2 * r *
               glm::vec2(static_cast<float>(std::cos(static_cast<double>(orientation))),
                         static_cast<float>(std::sin(static_cast<double>(orientation))));
  std::vector<vertex> emitted;
  auto collect = [&](const vertex& v) { emitted.push_back(v); };
  // The next point is the edge end itself, so the line's turn equals the edge's. That is not a
  // crossing, and both ends go to the back side.
  model.Extend(Point(0, 0, r), Point(p1.x, p1.y, r, orientation), Point(along.x, along.y, r), 20,
               collect, collect);
  const ChiselTipModel::Side& back = model.back_side();
  const ChiselTipModel::Side& fwd = model.forward_side();
  EXPECT_TRUE(back.cur.is_set());
  EXPECT_TRUE(back.prev.is_set());
  ASSERT_TRUE(fwd.pending[0].is_set());
  ASSERT_TRUE(fwd.pending[1].is_set());
  // The back side had no current point, so the centre was added first and is now prev; the pending
  // pair keeps that order.
  EXPECT_EQ(fwd.pending[0].v.position, back.prev.v.position);
  EXPECT_EQ(fwd.pending[1].v.position, back.cur.v.position);
  // The forward side got no point of its own, only the waiting pair.
  EXPECT_FALSE(fwd.cur.is_set());
  model.Reset();
  EXPECT_FALSE(model.forward_side().pending[0].is_set());
  EXPECT_FALSE(model.back_side().cur.is_set());
}

TEST(ChiselTipModelTest, ASteadyStrokeEmitsJoinsOnBothSides) {
  ChiselTipModel model;
  std::vector<vertex> fwd, back;
  std::vector<FatLinePoint> pts;
  for (int i = 0; i < 8; ++i) pts.push_back(Point(10.0f * i, 0, 2, kPiF / 2));
  // Six calls, each adding one point per side. The first two fill a side's history, so joins come
  // from the third call on.
  for (size_t i = 2; i < pts.size(); ++i) {
    model.Extend(pts[i - 2], pts[i - 1], pts[i], 20, [&](const vertex& v) { fwd.push_back(v); },
                 [&](const vertex& v) { back.push_back(v); });
  }
  EXPECT_FALSE(fwd.empty());
  EXPECT_FALSE(back.empty());
  for (const vertex& v : fwd) EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
}

}  // namespace
}  // namespace quillora
