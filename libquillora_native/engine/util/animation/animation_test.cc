/*
 * Drives the animation classes through hand-made frames and compares the values they set with
 * exact sequences. A test adds an animation to the controller and then steps frames at chosen
 * times; the controller's update advances the animation, whose setter and finish callback write
 * into recorders shared through the fixture. The tests also follow the 60 fps lock, which is taken
 * when something starts and given up in an update once nothing runs. AddAnimation is handed raw
 * pointers, so the test has to keep an animation alive for as long as it should run. The last test
 * checks interpolation alone, without frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/public/mock_listeners.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/util/animation/animated_value.h"
#include "engine/util/animation/animation_controller.h"
#include "engine/util/animation/fixed_interp_animation.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::NiceMock;

class AnimationTest : public ::testing::Test {
 protected:
  // One frame as the engine runs it: the animations step in its update.
  void Frame(double time) {
    // The time must be set before the update, since progress is measured by it. A rate that
    // changes in the update still goes out within the same frame.
    frames_->FrameStart(time);
    animations_->Update();
    frames_->FrameEnd(camera_);
  }

  // A float animation from `start` that records every value it sets.
  std::unique_ptr<FixedInterpAnimation<float>> Recorded(double duration, float start,
                                                        float target) {
    // The linear curve keeps expected values easy to work out: a quarter of the way from 0 to 10
    // is 2.5.
    auto animation = std::make_unique<FixedInterpAnimation<float>>(
        duration, [start] { return start; }, [this](float v) { values_.push_back(v); }, target,
        std::make_unique<LinearAnimationCurve>(), std::make_unique<Interpolator<float>>());
    animation->SetOnFinished([this] { ++finished_; });
    return animation;
  }

  // frames_ is built from platform_ and animations_ from frames_, so these members must stay in
  // this order.
  std::shared_ptr<testing::RecordingPlatform> platform_ =
      std::make_shared<testing::RecordingPlatform>();
  std::shared_ptr<FrameState> frames_ =
      std::make_shared<FrameState>(platform_, std::make_shared<NiceMock<MockEngineListener>>());
  std::shared_ptr<AnimationController> animations_ = std::make_shared<AnimationController>(frames_);
  Camera camera_;
  std::vector<float> values_;
  int finished_ = 0;
};

// The first add sends one 60 and the second sends nothing, as the lock is already held. After that
// there is one request per frame, and the third is 0 because its update has just dropped the lock.
TEST_F(AnimationTest, TheControllerHoldsSixtyFramesWhileAnythingRuns) {
  auto a = Recorded(0.25, 0, 1);
  auto b = Recorded(0.5, 0, 1);
  animations_->AddAnimation(a.get());
  EXPECT_THAT(platform_->sent, ElementsAre(60u));
  animations_->AddAnimation(b.get());
  animations_->AddAnimation(b.get());  // already running: nothing changes
  EXPECT_EQ(animations_->RunningCount(), 2u);
  EXPECT_EQ(frames_->GetTargetFramerate(), 60u);
  Frame(1.0);
  Frame(1.25);  // a ends
  EXPECT_EQ(animations_->RunningCount(), 1u);
  EXPECT_TRUE(animations_->HoldsFramerateLock());
  Frame(1.5);  // b ends: the lock goes with this update
  EXPECT_FALSE(animations_->HoldsFramerateLock());
  EXPECT_THAT(platform_->sent, ElementsAre(60u, 60u, 60u, 0u));
}

// The single step is taken at fraction 0, so the setter never sees the target 5. Code that needs
// the exact end value has to set it in the finish callback, as the element animations do.
TEST_F(AnimationTest, ZeroDurationTakesOneStepAndFinishes) {
  auto a = Recorded(0, 2, 5);
  animations_->AddAnimation(a.get());
  Frame(3.0);
  EXPECT_THAT(values_, ElementsAre(2.0f));  // curve(0): the start value
  EXPECT_EQ(finished_, 1);
  EXPECT_TRUE(a->IsDone());
  EXPECT_EQ(animations_->RunningCount(), 0u);
  Frame(3.1);
  EXPECT_THAT(values_, ElementsAre(2.0f));
}

// The first frame fixes the start at 5.0, so 5.25 is a quarter of the way and gives 2.5. Stepping
// back to 4.0 neither extrapolates below 0 nor moves the start.
TEST_F(AnimationTest, StepsFollowTheFrameTimeAndEndWithOneStepAtTheEnd) {
  auto a = Recorded(1.0, 0, 10);
  animations_->AddAnimation(a.get());
  Frame(5.0);
  Frame(4.0);  // earlier than the start: fraction 0
  Frame(5.25);
  Frame(6.5);  // past the end: the target, once
  Frame(7.0);
  EXPECT_THAT(values_, ElementsAre(0.0f, 0.0f, 2.5f, 10.0f));
  EXPECT_EQ(finished_, 1);
  EXPECT_EQ(a->start_time(), 5.0);
}

TEST_F(AnimationTest, AFinishedAnimationAddedAgainAppliesItsEndAgain) {
  auto a = Recorded(0.5, 0, 1);
  animations_->AddAnimation(a.get());
  Frame(1.0);
  Frame(2.0);
  // Adding it again does not replay it from 0: the next frame sets 1 once more and runs the
  // callback a second time.
  animations_->AddAnimation(a.get());
  Frame(3.0);
  EXPECT_THAT(values_, ElementsAre(0.0f, 1.0f, 1.0f));
  EXPECT_EQ(finished_, 2);
  EXPECT_EQ(animations_->RunningCount(), 0u);
}

TEST_F(AnimationTest, DestroyingARunningAnimationStopsIt) {
  auto a = Recorded(1.0, 0, 1);
  animations_->AddAnimation(a.get());
  Frame(1.0);
  // The count must fall at once, before another update could step an object that no longer exists.
  a.reset();
  EXPECT_EQ(animations_->RunningCount(), 0u);
  Frame(1.5);
  EXPECT_FALSE(animations_->HoldsFramerateLock());
  EXPECT_THAT(values_, ElementsAre(0.0f));
}

TEST_F(AnimationTest, SequentialRunsChildrenOneAfterAnotherAndParallelTogether) {
  auto sequence = std::make_unique<SequentialAnimation>();
  sequence->Add(Recorded(0, 1, 1));
  sequence->Add(Recorded(0, 2, 2));
  auto parallel = std::make_unique<ParallelAnimation>();
  // With no children there is nothing to wait for, so an empty parallel animation cannot hold up
  // what is queued behind it.
  EXPECT_TRUE(parallel->IsDone());
  parallel->Add(Recorded(0, 3, 3));
  parallel->Add(Recorded(0, 4, 4));
  sequence->Add(std::move(parallel));
  animations_->AddAnimation(sequence.get());
  for (int frame = 0; frame < 6; ++frame) {
    Frame(frame);
    values_.push_back(-1);  // frame separator
  }
  // A child that finished is removed one frame later; the next starts after.
  EXPECT_THAT(values_, ElementsAre(1, -1, -1, 2, -1, -1, 3, 4, -1, -1));
  EXPECT_TRUE(sequence->IsDone());
  EXPECT_EQ(animations_->RunningCount(), 0u);
}

TEST_F(AnimationTest, AnAnimatedValueRetargetsFromWhereItIs) {
  AnimatedValue<float> value(0.0f, animations_);
  value.AnimateTo(std::make_unique<LinearAnimationCurve>(), std::make_unique<Interpolator<float>>(),
                  10.0f, 1.0);
  Frame(0.0);
  Frame(0.5);
  EXPECT_FLOAT_EQ(value.value(), 5.0f);
  // The new run starts from the current 5 and takes its start time from frame 1.0. Half a second
  // later the value is 5 - 10 * 0.5 = 0.
  value.AnimateTo(std::make_unique<LinearAnimationCurve>(), std::make_unique<Interpolator<float>>(),
                  -5.0f, 1.0);
  EXPECT_EQ(animations_->RunningCount(), 1u);  // the old one left when replaced
  Frame(1.0);
  EXPECT_FLOAT_EQ(value.value(), 5.0f);
  Frame(1.5);
  EXPECT_FLOAT_EQ(value.value(), 0.0f);
  Frame(2.0);
  EXPECT_FLOAT_EQ(value.value(), -5.0f);
  EXPECT_FALSE(value.IsAnimating());
}

// A fraction above 1 overshoots: 1 + (3 - 1) * 1.5 = 4. Matrices blend entry by entry, so m[1][1],
// going from 1 to 0, is 0.5 halfway; rectangles blend by their corners.
TEST(InterpolatorTest, ComponentWiseWithoutClamping) {
  EXPECT_FLOAT_EQ(Interpolator<float>().Interpolate(1, 3, 1.5f), 4.0f);
  EXPECT_EQ(Interpolator<glm::vec4>().Interpolate(glm::vec4(0), glm::vec4(1, 2, 3, 4), 0.5f),
            glm::vec4(0.5f, 1, 1.5f, 2));
  glm::mat4 to(0.0f);
  to[0][0] = 2;
  to[3][1] = -4;
  const glm::mat4 m = Interpolator<glm::mat4>().Interpolate(glm::mat4(1.0f), to, 0.5f);
  EXPECT_EQ(m[0][0], 1.5f);
  EXPECT_EQ(m[1][1], 0.5f);
  EXPECT_EQ(m[3][1], -2.0f);
  const rect r = Interpolator<rect>().Interpolate(rect::FromPoints(0, 0, 2, 2),
                                                  rect::FromPoints(2, 2, 6, 4), 0.5f);
  EXPECT_EQ(r, rect::FromPoints(1, 1, 4, 3));
}

}  // namespace
}  // namespace quillora
