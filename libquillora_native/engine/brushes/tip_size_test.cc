/*
 * Compares each size response with values worked out by hand. The smoothing cases use a camera of
 * one pixel per world unit, so the limits in screen pixels can be read directly as world sizes.
 * The combined speed response is checked against its two parts run in sequence.
 */
#include "engine/brushes/tip_size.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillora {
namespace {

// One world unit per screen pixel.
void SetPixelCamera(Camera* camera) {
  camera->SetScreenDim({100, 100});
  camera->SetWorldWindow(rect::FromCorners({0, 0}, {100, 100}));
}

TEST(ExpResponseTest, RunsFromNearLoTowardsHi) {
  const SizeRange range(1, 11);
  // 0.0183156 is e^-4, the share of the range already present at the offset.
  EXPECT_NEAR(ExpResponse(range, 2, 5, 5), 1 + 10 * 0.0183156, 1e-5);
  EXPECT_NEAR(ExpResponse(range, 2, 5, 3), 1 + 10 * 0.0183156, 1e-5);  // below the offset
  EXPECT_NEAR(ExpResponse(range, 2, 5, 7), 1 + 10 * 0.9293568, 1e-5);   // one scale on
  EXPECT_NEAR(ExpResponse(range, 2, 5, 100), 11, 1e-4);
  EXPECT_EQ(ExpSize(range, 2, 5, 7), SizePair(ExpResponse(range, 2, 5, 7)));
}

TEST(SmoothSizeTest, GrowsFivePercentAndShrinksFifteenPercentWithinTheRateLimit) {
  Camera camera;
  SetPixelCamera(&camera);
  // In the small growing and shrinking cases the rate is 0.1 / 10 = 0.01, under the limit, so the
  // target is used as given. From 40 to 0 the target is held at 39.9, and the result is 39.985.
  const struct {
    float target, previous, step, expected;
  } kCases[] = {
      {20, 10, 0.5f, 10},                        // step below 1: unchanged
      {10.1f, 10, 10, 10 * 0.95f + 10.1f * 0.05f},  // growing
      {9.9f, 10, 10, 10 * 0.85f + 9.9f * 0.15f},    // shrinking
      // 10 pixels in one step: held to 0.1 + 0.05 x 2/3 pixels ahead.
      {20, 10, 1, 10 * 0.95f + (10 + (0.1f + 0.05f * (1 - 10.0f / 30))) * 0.05f},
      {0, 40, 1, 40 * 0.85f + (40 - 0.1f) * 0.15f},  // 40 pixels: the 0.1 limit
  };
  for (const auto& c : kCases) {
    EXPECT_NEAR(SmoothSize(camera, c.target, c.previous, c.step), c.expected, 1e-4)
        << c.target << " from " << c.previous;
  }
  // The response to these values is about 10.29, a little above the previous size of 10, so the
  // smoothing takes its growing branch.
  const SizePair speed = SpeedSize({1, 11}, camera, 10, 2, 5, 7, 10);
  EXPECT_EQ(speed.x, speed.y);
  EXPECT_NEAR(speed.x, SmoothSize(camera, ExpResponse({1, 11}, 2, 5, 7), 10, 10), 1e-6);
}

TEST(PressureSizeTest, ScalesLoByThePressureCurve) {
  const struct {
    float pressure, factor;
  } kCases[] = {{-1, 1}, {0, 1}, {0.1f, 1.15f}, {0.5f, 1.3f}, {0.9f, 2.15f}, {1, 3}, {2, 3}};
  for (const auto& c : kCases) {
    // The hi of 100 is far from any expected result, so a response that used it would show at
    // once.
    const SizePair s = PressureSize({2, 100}, c.pressure);
    EXPECT_NEAR(s.x, 2 * c.factor, 1e-5) << c.pressure;
    EXPECT_EQ(s.x, s.y);
  }
}

TEST(AngleAndDirectionSizeTest, FollowTheAngleAndKeepLoAsTheSecondSize) {
  EXPECT_NEAR(AngleSize({2, 6}, static_cast<float>(M_PI / 4)).x, 4, 1e-5);
  // Angles beyond either end are clamped: 3 is more than pi/2 and -1 is less than 0.
  EXPECT_EQ(AngleSize({2, 6}, 3).x, 6);
  EXPECT_EQ(AngleSize({2, 6}, -1).x, 2);
  EXPECT_EQ(AngleSize({2, 6}, 1).y, 2);
  EXPECT_NEAR(DirectionSize({2, 6}, 0.3f, 0.3f + static_cast<float>(M_PI / 2)).x, 6, 1e-5);
  // Half a turn is parallel again, so the size is back at lo.
  EXPECT_NEAR(DirectionSize({2, 6}, 0.3f, 0.3f + static_cast<float>(M_PI)).x, 2, 1e-5);
  EXPECT_EQ(DirectionSize({2, 6}, 0, 1).y, 2);
  EXPECT_EQ(ConstantSize(3), SizePair(3, 3));
}

}  // namespace
}  // namespace quillora
