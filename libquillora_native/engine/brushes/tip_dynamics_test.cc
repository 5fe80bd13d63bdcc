/*
 * Feeds the pen model hand-made samples under a camera with one world unit per pixel, and checks
 * its size range, trailing position, speed and size modes. The motion tests run Init, Start, then
 * Update, since a step measures from the position and time that earlier calls left. TipFor adds
 * the attributes that a later Update reports.
 */
#include "engine/brushes/tip_dynamics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillora {
namespace {

void SetPixelCamera(Camera* camera) {
  camera->SetScreenDim({100, 100});
  camera->SetWorldWindow(rect::FromCorners({0, 0}, {100, 100}));
}

input::InputData Down(glm::vec2 world, double time, float pressure = 0, float tilt = 0) {
  input::InputData d;
  d.type = 3;
  d.flags = input::TDown | input::InContact;
  d.worldPos = world;
  d.time = time;
  d.pressure = pressure;
  d.tilt = tilt;
  return d;
}

TEST(TipDynamicsTest, TipRangeKeepsItsMeanAndAspect) {
  TipDynamics tip;
  tip.Init({true, 0.4f, 11});
  EXPECT_EQ(tip.TipRange(), SizeRange(0.3f, 0.3f));
  TipDynamicsBlock block;
  block.tip_aspect = 3;
  block.size_scale = 2;
  tip.set_block(block);
  // A mean of 0.3 x 2 = 0.6 with aspect 3 gives lo = 2 x 0.6 / (1 + 3) = 0.3 and hi = 0.9.
  const SizeRange range = tip.TipRange();
  EXPECT_NEAR(range.y / range.x, 3, 1e-5);
  EXPECT_NEAR((range.x + range.y) / 2, 0.6f, 1e-6);
}

TEST(TipDynamicsTest, TheSpringTrailsTheTargetAndADisabledModelReturnsTheTarget) {
  Camera camera;
  SetPixelCamera(&camera);
  for (bool enabled : {true, false}) {
    TipDynamics tip;
    tip.Init({enabled, 0.4f, 11});
    tip.Start(Down({10, 10}, 1));
    const ModelledTip out = tip.Update({32, 10}, camera, 1.1);
    // velocity 22 / 11 = 2, position 12, then the drag.
    EXPECT_FLOAT_EQ(tip.position().x, 12);
    EXPECT_FLOAT_EQ(tip.velocity().x, 2 * 0.6f);
    EXPECT_EQ(out.position, enabled ? glm::vec2(12, 10) : glm::vec2(32, 10));
    EXPECT_GT(tip.speed(), 0);  // 20 world units in 0.1 s
  }
}

TEST(TipDynamicsTest, SpeedFollowsDistanceOverTimeAndDropsOnSharpTurns) {
  Camera camera;
  SetPixelCamera(&camera);
  TipDynamics tip;
  tip.Init({true, 0, 1000});  // heavy and without drag: the velocity turns slowly
  tip.Start(Down({0, 0}, 0));
  tip.Update({22, 0}, camera, 0.1);
  // Speed comes from the gap left after the step: the pen moves 22 / 1000 = 0.022, so 21.978 units
  // remain, covered in 0.1 s.
  const float ahead = camera.ConvertDistance((22 - 0.022f) / 0.1f, CoordType::WorldDistance,
                                             CoordType::CentimeterDistance);
  EXPECT_NEAR(tip.speed(), ahead, ahead * 1e-5);
  const float before = tip.speed();
  tip.Update({22, 0}, camera, 0.1);  // no time passed: unchanged
  EXPECT_EQ(tip.speed(), before);
  tip.Update({-40, 0}, camera, 0.2);  // the target is now behind the motion
  // The pen must still be moving right while the target lies to its left; otherwise the negative
  // speed would not show a turn.
  ASSERT_GT(tip.velocity().x, 0.001f);
  EXPECT_LT(tip.speed(), 0);
  tip.Scale(0.5f);
  EXPECT_LT(tip.speed(), 0);
}

TEST(TipDynamicsTest, SizeModesChooseTheResponse) {
  Camera camera;
  SetPixelCamera(&camera);
  TipDynamicsBlock block;
  block.tip_aspect = 3;  // range (0.15, 0.45)
  // Pressure 0.9 lies halfway between 0.8 and 1, so its factor is (1.3 + 3) / 2 = 2.15.
  const struct {
    int mode;
    float start_radius;
    float updated_radius;
  } kCases[] = {
      {1, 0.15f, 0.15f},               // constant: lo, kept
      {3, 0.15f * 1.3f, 0.15f * 2.15f},  // pressure 0.5 at the start, 0.9 on the path
      {4, 0.15f + 0.3f * 0.5f, 0.45f},   // tilt pi/4, then beyond pi/2
  };
  for (const auto& c : kCases) {
    TipDynamics tip;
    tip.Init({false, 0.4f, 11});
    block.size_mode = c.mode;
    // Init puts back the default block, so the case's block goes in after it and before Start,
    // which already sizes the tip.
    tip.set_block(block);
    const input::InputData down = Down({0, 0}, 0, 0.5f, static_cast<float>(M_PI / 4));
    tip.Start(down);
    tip.TipFor(Down({0, 0}, 0, 0.9f, 2));
    const ModelledTip start = tip.Update({0, 0}, camera, 0);
    EXPECT_NEAR(start.radius, c.updated_radius, 1e-5) << c.mode;
    EXPECT_FLOAT_EQ(start.pressure, 0.9f);
    EXPECT_FLOAT_EQ(start.tilt, 2);
    // A second pen without TipFor or Update shows the size that Start alone leaves.
    TipDynamics fresh;
    fresh.Init({false, 0.4f, 11});
    fresh.set_block(block);
    fresh.Start(down);
    EXPECT_NEAR(fresh.size().x, c.start_radius, 1e-6) << c.mode;
  }
}

}  // namespace
}  // namespace quillora
