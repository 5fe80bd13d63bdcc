/*
 * Drives the physics modeller with synthetic strokes and checks the number, times and positions of
 * the points it yields. The tests add samples, drain the queue and compare, draining early when
 * the points of the opening samples are of no interest. Expected values follow from the 60 Hz
 * limit set in the fixture and the default of three points per sample.
 */
#include "engine/input/input_modeler.h"

#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>

namespace quillora {
namespace input {
namespace {

// One world unit is one pixel with this camera, so the modeller's pixel distances can be checked
// in world units.
InputData Sample(uint32_t flags, glm::vec2 world, double time, glm::vec2 last_world = {0, 0}) {
  InputData d;
  d.type = 1;
  d.id = 1;
  d.flags = flags;
  d.worldPos = world;
  // The default camera shows (-500, -500)-(500, 500) on 1000 x 1000 pixels.
  d.screenPos = world + glm::vec2(500);
  d.lastWorldPos = last_world;
  d.lastScreenPos = last_world + glm::vec2(500);
  d.time = time;
  d.lastTime = time;
  return d;
}

// At 60 Hz samples less than about 16.7 ms apart are held back, which the time steps in the tests
// are chosen around.
InputModelParams LineParams(bool model_enabled = true) {
  InputModelParams params;
  params.maxSampleHz = 60.0;
  params.modelEnabled = model_enabled;
  return params;
}

std::vector<ModeledInput> Drain(PhysicsInputModeler& modeler) {
  std::vector<ModeledInput> out;
  while (modeler.HasModeledInput()) out.push_back(modeler.PopModeledInput());
  return out;
}

class InputModelerTest : public ::testing::Test {
 protected:
  void SetUp() override { modeler_.Reset(camera_, LineParams()); }
  Camera camera_;
  PhysicsInputModeler modeler_;
};

TEST_F(InputModelerTest, DefaultsAndTextForm) {
  // Never reset by the test, so it shows the constructor's own parameters.
  PhysicsInputModeler fresh;
  EXPECT_EQ(fresh.params().maxSampleHz, 80.0);
  EXPECT_EQ(fresh.ToString(),
            "input model params:(nInterpolationPts=3, maxSampleHz=80.00, speedMod: 0.75, "
            "maxPointsAfterUp: 20)");
}

TEST_F(InputModelerTest, ADownGivesOnePointAtItsOwnTargetAndTime) {
  modeler_.AddInput(Sample(TDown | InContact, {100, 50}, 7.25));
  const std::vector<ModeledInput> points = Drain(modeler_);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].worldPos, glm::vec2(100, 50));
  EXPECT_EQ(points[0].time, 7.25);
}

TEST_F(InputModelerTest, AMoveOneSampleIntervalLaterGivesThreeInterpolatedPoints) {
  // From 0 the difference is exactly one interval.
  const double t0 = 0, dt = 1.0 / 60;
  modeler_.AddInput(Sample(TDown | InContact, {0, 0}, t0));
  Drain(modeler_);
  // The steps aim at x = 0, 10 and 20, so the last point is compared with 20, not with the
  // sample's own 30.
  modeler_.AddInput(Sample(InContact, {30, 0}, t0 + dt, {0, 0}));
  const std::vector<ModeledInput> points = Drain(modeler_);
  ASSERT_EQ(points.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The times start at the down's and stop a third short of the move's, as t = 1 belongs to the
    // next sample.
    EXPECT_NEAR(points[i].time, t0 + dt * i / 3.0, 1e-9) << i;
  }
  // The spring trails the target: the points lag behind, but move towards it.
  EXPECT_LT(points[2].worldPos.x, 20.0f);
  EXPECT_GT(points[2].worldPos.x, points[0].worldPos.x);
}

TEST_F(InputModelerTest, Samples90HzApartAreDueAt90HzButWaitAt60Hz) {
  InputModelParams fast = LineParams();
  fast.maxSampleHz = 90.0;
  modeler_.Reset(camera_, fast);
  modeler_.AddInput(Sample(TDown | InContact, {0, 0}, 1.0));
  // The gap is 12.5 ms: longer than the 11.1 ms interval at 90 Hz, shorter than the 16.7 ms at 60
  // Hz. The first run yields 1 + 3 points, the second just the down's.
  modeler_.AddInput(Sample(InContact, {10, 0}, 1.0 + 1.0 / 80));
  EXPECT_EQ(Drain(modeler_).size(), 4u);
  modeler_.Reset(camera_, LineParams());
  modeler_.AddInput(Sample(TDown | InContact, {0, 0}, 1.0));
  modeler_.AddInput(Sample(InContact, {10, 0}, 1.0 + 1.0 / 80));
  EXPECT_EQ(Drain(modeler_).size(), 1u);
  EXPECT_EQ(modeler_.waiting_raw_count(), 1u);
}

TEST_F(InputModelerTest, AnEarlySampleWaitsAndIsDroppedWhenADueOneArrives) {
  modeler_.AddInput(Sample(TDown | InContact, {0, 0}, 1.0));
  Drain(modeler_);
  modeler_.AddInput(Sample(InContact, {5, 0}, 1.005));
  EXPECT_FALSE(modeler_.HasModeledInput());
  EXPECT_EQ(modeler_.waiting_raw_count(), 1u);
  // 20 ms after the down, so it is due. The interval is measured from the last processed sample,
  // not from the waiting one at 1.005.
  modeler_.AddInput(Sample(InContact, {20, 0}, 1.020));
  EXPECT_EQ(modeler_.waiting_raw_count(), 0u);
  const std::vector<ModeledInput> points = Drain(modeler_);
  // Interpolated from the down straight to the new sample: the waiting one
  // left no trace.
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[1].time, 1.0 + 0.020 / 3, 1e-9);
}

TEST_F(InputModelerTest, WithTheModelOffEverySampleGivesOnePointAtItsPosition) {
  modeler_.Reset(camera_, LineParams(false));
  // The samples are 1 ms apart, far below the interval, yet none waits. The up gives a single
  // point too, as the run-out ends at once with the model off.
  const InputData samples[] = {Sample(TDown | InContact, {0, 0}, 1.0),
                               Sample(InContact, {3, 4}, 1.001, {0, 0}),
                               Sample(InContact, {9, 4}, 1.002, {3, 4}),
                               Sample(TUp, {40, 40}, 1.003, {9, 4})};
  for (const InputData& s : samples) {
    modeler_.AddInput(s);
    const std::vector<ModeledInput> points = Drain(modeler_);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].worldPos, s.worldPos);
    EXPECT_EQ(points[0].time, s.time);
  }
}

// The run-out of an up: every pass but the last still trails the target, the
// last one is within a pixel, past it along the direction of travel, or the
// pass bound.
struct RunOutCase {
  const char* name;
  float speed;  // world units per sample
  int32_t max_points_after_up;
  size_t bound_reached;  // the point count when the bound ends it, else 0
};

TEST_F(InputModelerTest, TheRunOutStopsWithinAPixelPastTheTargetOrAtTheBound) {
  // The bounded results are one more than the limit, 20 + 1 and 4 + 1, because the bound is tested
  // after each point is made.
  const RunOutCase cases[] = {{"slow", 2, 20, 0}, {"fast", 60, 20, 21}, {"bounded", 60, 4, 5}};
  for (const RunOutCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputModelParams params = LineParams();
    params.maxPointsAfterUp = c.max_points_after_up;
    modeler_.Reset(camera_, params);
    double t = 1.0;
    glm::vec2 p(-400, 0), last = p;
    modeler_.AddInput(Sample(TDown | InContact, p, t));
    for (int i = 0; i < 8; ++i) {
      last = p;
      p.x += c.speed;
      // 20 ms per step exceeds the interval, so each move is processed and none is left waiting at
      // the up.
      t += 1.0 / 50;
      modeler_.AddInput(Sample(InContact, p, t, last));
    }
    Drain(modeler_);
    const glm::vec2 from = p;
    const glm::vec2 up_pos = p + glm::vec2(c.speed, 0);
    modeler_.AddInput(Sample(TUp, up_pos, t + 1.0 / 50, from));
    const std::vector<ModeledInput> points = Drain(modeler_);
    ASSERT_GE(points.size(), 1u);
    ASSERT_LE(points.size(), static_cast<size_t>(c.max_points_after_up + 1));
    // Repeats the modeller's own stopping rule for point k. The target moves by thirds and rests
    // on the up position from k = 3 on, and the stroke runs along +x, so a positive x difference
    // means the point is ahead of its target.
    auto stops = [&](size_t k) {
      const float u = std::min(static_cast<float>(k) / 3.0f, 1.0f);
      const glm::vec2 target = from + (up_pos - from) * u;
      const glm::vec2 q = points[k].worldPos;
      return glm::distance(q, up_pos) < 1.0f || glm::dot(q - target, glm::vec2(1, 0)) > 0;
    };
    // A point that met the rule before the last one would mean the run-out went on too long.
    for (size_t k = 0; k + 1 < points.size(); ++k) EXPECT_FALSE(stops(k)) << k;
    if (c.bound_reached != 0) {
      EXPECT_EQ(points.size(), c.bound_reached);
    } else {
      EXPECT_LT(points.size(), 21u);
      EXPECT_TRUE(stops(points.size() - 1)) << points.size();
    }
  }
}

TEST_F(InputModelerTest, PredictionRepeatsAndLeavesTheModelUntouched) {
  // Gets the same samples but never predicts, so any trace that prediction leaves in modeler_
  // shows up as a difference between the two.
  PhysicsInputModeler twin;
  twin.Reset(camera_, LineParams());
  double t = 1.0;
  for (int i = 0; i < 5; ++i, t += 1.0 / 50) {
    const InputData s = Sample(i == 0 ? TDown | InContact : InContact, {i * 12.0f, i * 3.0f}, t);
    modeler_.AddInput(s);
    twin.AddInput(s);
  }
  Drain(modeler_);
  Drain(twin);
  const std::vector<ModeledInput> first = modeler_.PredictModeledInputs(2);
  const std::vector<ModeledInput> second = modeler_.PredictModeledInputs(2);
  // Two predicted samples with three points each.
  ASSERT_EQ(first.size(), 6u);
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].worldPos, second[i].worldPos) << i;
    EXPECT_EQ(first[i].time, second[i].time) << i;
  }
  EXPECT_FALSE(modeler_.HasModeledInput());
  const InputData next = Sample(InContact, {80, 20}, t);
  modeler_.AddInput(next);
  twin.AddInput(next);
  const std::vector<ModeledInput> a = Drain(modeler_), b = Drain(twin);
  ASSERT_EQ(a.size(), b.size());
  // Exact equality is meant: both modellers did the same arithmetic, so even a small change to the
  // tip's state would show.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].worldPos, b[i].worldPos) << i;
}

}  // namespace
}  // namespace input
}  // namespace quillora
