#include "engine/realtime/gestures/transform_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

namespace quillora {
namespace {

using input::InputData;

// A 1000 x 1000 screen showing world (0, 0)-(500, 500): two pixels per
// world unit, so screen and world values differ.
class TransformDetectorTest : public ::testing::Test {
 protected:
  void SetUp() override { camera_.SetWorldWindow(rect::FromCorners({0, 0}, {500, 500})); }

  bool Send(uint32_t id, uint32_t flags, glm::vec2 screen, double time) {
    InputData d;
    d.id = id;
    d.flags = flags;
    d.screenPos = screen;
    d.time = time;
    return detector_.OnInput(d, camera_);
  }
  bool Down(uint32_t id, glm::vec2 p, double t) { return Send(id, input::TDown | input::InContact, p, t); }
  bool Move(uint32_t id, glm::vec2 p, double t) { return Send(id, input::InContact, p, t); }
  bool Up(uint32_t id, glm::vec2 p, double t) { return Send(id, input::TUp, p, t); }
  TransformStep Step() {
    TransformStep step;
    EXPECT_TRUE(detector_.GetTransform(&step));
    return step;
  }

  Camera camera_;
  TransformDetector detector_;
};

TEST_F(TransformDetectorTest, SpreadingFrom100To200PixelsScalesByTwo) {
  Down(1, {450, 500}, 1.0);
  EXPECT_TRUE(Down(2, {550, 500}, 1.1));
  float product = 1;
  for (int i = 1; i <= 10; ++i) {
    const float half = 50 + 5 * i;
    for (const uint32_t id : {1u, 2u}) {
      Move(id, {id == 1 ? 500 - half : 500 + half, 500}, 1.1 + 0.01 * i);
      const TransformStep step = Step();
      EXPECT_NEAR(step.rotation, 0, 1e-6);
      product *= step.scale;
    }
  }
  EXPECT_NEAR(product, 2.0f, 1e-4);
  // The pivot is the centre between the fingers, in world units.
  TransformStep last = Step();
  EXPECT_NEAR(last.pivot.x, 250, 1e-3);
  EXPECT_NEAR(last.pivot.y, 250, 1e-3);
}

TEST_F(TransformDetectorTest, QuarterTurnsSumToPlusOrMinusHalfPi) {
  for (const float direction : {1.0f, -1.0f}) {
    SCOPED_TRACE(direction);
    detector_.Reset();
    const glm::vec2 c(500, 500);
    Down(1, c - glm::vec2(100, 0), 1.0);
    Down(2, c + glm::vec2(100, 0), 1.05);
    float sum = 0;
    for (int i = 1; i <= 9; ++i) {
      const float a = direction * glm::half_pi<float>() * i / 9;
      const glm::vec2 arm(100 * std::cos(a), 100 * std::sin(a));
      Move(1, c - arm, 1.1 + 0.01 * i);
      sum += Step().rotation;
      Move(2, c + arm, 1.1 + 0.01 * i);
      sum += Step().rotation;
    }
    EXPECT_NEAR(sum, direction * glm::half_pi<float>(), 1e-4);
  }
}

TEST_F(TransformDetectorTest, FingersUnder30PixelsApartOnlyTranslate) {
  Down(1, {490, 500}, 1.0);
  Down(2, {510, 500}, 1.1);
  Move(2, {528, 510}, 1.2);  // 38 px now, but 20 before: no scale yet
  TransformStep step = Step();
  EXPECT_EQ(step.scale, 1.0f);
  EXPECT_EQ(step.rotation, 0.0f);
  // The centroid moved (9, 5) pixels: (4.5, 2.5) world units.
  EXPECT_NEAR(step.translation.x, 4.5f, 1e-4);
  EXPECT_NEAR(step.translation.y, 2.5f, 1e-4);
  Move(2, {560, 500}, 1.3);  // both over 30: scales
  EXPECT_NE(Step().scale, 1.0f);
}

TEST_F(TransformDetectorTest, ASingleFingerTranslatesOnlyWhenAllowed) {
  Down(1, {100, 100}, 1.0);
  EXPECT_FALSE(Move(1, {120, 100}, 1.1));
  TransformStep step;
  EXPECT_FALSE(detector_.GetTransform(&step));
  Up(1, {120, 100}, 1.2);

  detector_.set_allow_single_pointer(true);
  EXPECT_TRUE(Down(1, {100, 100}, 2.0));
  EXPECT_TRUE(Move(1, {120, 110}, 2.1));
  step = Step();
  EXPECT_EQ(step.scale, 1.0f);
  EXPECT_NEAR(step.translation.x, 10, 1e-4);
  EXPECT_NEAR(step.translation.y, 5, 1e-4);
  EXPECT_FALSE(Up(1, {120, 110}, 2.2));
  EXPECT_EQ(detector_.tracked_count(), 0u);
}

TEST_F(TransformDetectorTest, ASecondFingerAfterTheWindowNeverActivates) {
  for (const double delay : {0.31, 0.5}) {
    SCOPED_TRACE(delay);
    detector_.Reset();
    Down(1, {400, 500}, 1.0);
    EXPECT_FALSE(Down(2, {600, 500}, 1.0 + delay));
    EXPECT_FALSE(Move(2, {700, 500}, 1.0 + delay + 0.1));
    EXPECT_FALSE(Move(1, {300, 500}, 1.0 + delay + 0.2));
    TransformStep step;
    EXPECT_FALSE(detector_.GetTransform(&step));
  }
}

TEST_F(TransformDetectorTest, LiftingOneOfThreeFingersContinuesWithoutAJump) {
  Down(1, {400, 500}, 1.0);
  Down(2, {600, 500}, 1.05);
  Down(3, {500, 700}, 1.1);  // untracked: ids 1 and 2 define the transform
  EXPECT_EQ(detector_.tracked_count(), 2u);
  EXPECT_TRUE(Up(1, {400, 500}, 1.2));
  EXPECT_EQ(detector_.tracked_count(), 2u);
  // Fingers 2 and 3 now: the first move after the swap is measured from
  // where they were, not from finger 1's old place.
  EXPECT_TRUE(Move(3, {500, 702}, 1.3));
  const TransformStep step = Step();
  EXPECT_NEAR(step.translation.x, 0, 1e-4);
  EXPECT_NEAR(step.translation.y, 0.5f, 1e-4);  // centroid up 1 px
  EXPECT_NEAR(step.scale, 1, 0.01f);
  EXPECT_NEAR(step.rotation, 0, 0.01f);
  // Lifting every finger ends the gesture.
  Up(2, {600, 500}, 1.4);
  EXPECT_FALSE(Up(3, {500, 702}, 1.5));
  EXPECT_FALSE(detector_.active());
}

// Fingers so far apart that their distance overflows a float measure no
// step; the gesture stays active and measures again once they come back.
TEST_F(TransformDetectorTest, AStepThatIsNotFiniteIsNone) {
  Down(1, {450, 500}, 1.0);
  Down(2, {550, 500}, 1.1);
  EXPECT_TRUE(Move(2, {3e38f, 500}, 1.2));
  TransformStep step;
  EXPECT_FALSE(detector_.GetTransform(&step));
  EXPECT_TRUE(Move(2, {650, 500}, 1.3));
  EXPECT_FALSE(detector_.GetTransform(&step));
  EXPECT_TRUE(Move(2, {850, 500}, 1.4));
  EXPECT_FLOAT_EQ(Step().scale, 2.0f);
}

}  // namespace
}  // namespace quillora
