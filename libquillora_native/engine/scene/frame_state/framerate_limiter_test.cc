/*
 * Feeds samples to a FramerateLimiter and checks the lock it holds and the rate its FrameState
 * aims for. The fixture gives it no dispatch and calls OnInput directly with a count set by hand;
 * the last test goes through a real InputDispatch. Reason and target are checked together because
 * a poke, the right button and several inputs all give 30.
 */
#include "engine/scene/frame_state/framerate_limiter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_dispatch.h"
#include "engine/public/mock_listeners.h"
#include "engine/settings/flags.h"
#include "engine/scene/frame_state/testing/recording_platform.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using ::testing::NiceMock;

class FramerateLimiterTest : public ::testing::Test {
 protected:
  // A sample as the input dispatch hands it on: its count of inputs down set.
  int32_t Input(uint32_t down, uint32_t id = 1, uint32_t flags = input::InContact) {
    input::InputData data;
    data.type = 2;
    data.id = id;
    data.flags = flags;
    data.activeCount = down;
    return limiter_->OnInput(data, camera_);
  }
  std::string Reason() const {
    // A poke lock belongs to the FrameState, not to the limiter, so it shows up here as "none".
    return limiter_->lock() == nullptr ? "none" : limiter_->lock()->reason();
  }

  std::shared_ptr<testing::RecordingPlatform> platform_ =
      std::make_shared<testing::RecordingPlatform>();
  std::shared_ptr<FrameState> frames_ =
      std::make_shared<FrameState>(platform_, std::make_shared<NiceMock<MockEngineListener>>());
  std::unique_ptr<FramerateLimiter> limiter_ = std::make_unique<FramerateLimiter>(frames_, nullptr);
  Camera camera_;
};

TEST_F(FramerateLimiterTest, FingersDownSetTheRate) {
  EXPECT_EQ(limiter_->Priority(), 5);
  EXPECT_FALSE(limiter_->RefusesInput());
  struct Step {
    uint32_t down;
    uint32_t target;
    const char* reason;
  };
  // The steps share one limiter, so each builds on the count left by the one before. Going from 2
  // to 3 replaces the lock with another of 30, which leaves the target alone and sends nothing.
  const Step steps[] = {
      {1, 60, "single input down"},
      {1, 60, "single input down"},  // a move: nothing changes
      {2, 30, "multiple inputs down"},
      {3, 30, "multiple inputs down"},
      {1, 60, "single input down"},
      {0, 30, "none"},  // the last lift pokes and drops the lock
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Input(step.down), 0) << step.down;
    EXPECT_EQ(frames_->GetTargetFramerate(), step.target) << step.down;
    EXPECT_EQ(Reason(), step.reason) << step.down;
  }
  // Each lock was held before the one it replaced went: no dip in between.
  EXPECT_THAT(platform_->sent, ElementsAre(60u, 30u, 60u, 30u));
  // The frame start drops the poke left by the last lift, the only lock still held.
  frames_->FrameStart(1.0);
  frames_->FrameEnd(camera_);
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
}

TEST_F(FramerateLimiterTest, TheRightMouseButtonAsksForThirty) {
  // The button is looked at only when the count is 1; with two inputs down the reason would be the
  // one for multiple inputs.
  EXPECT_EQ(Input(1, 1, input::InContact | input::Right), 0);
  EXPECT_EQ(Reason(), "right mouse button down");
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
}

TEST_F(FramerateLimiterTest, SpecialIdsOnlyPoke) {
  // In hexadecimal these are 0x10003 and 0x10004, the entries of kPokeOnlyIds.
  for (uint32_t id : {65539u, 65540u}) {
    EXPECT_EQ(Input(1, id), 0);
    EXPECT_EQ(Reason(), "none") << id;
    EXPECT_EQ(frames_->GetTargetFramerate(), 30u) << id;  // the poke
    // The id merely serves as a frame time; starting the frame is what drops the poke.
    frames_->FrameStart(id);
    frames_->FrameEnd(camera_);
    EXPECT_EQ(frames_->GetTargetFramerate(), 0u) << id;
  }
  // The count they carried was not taken as the last one.
  Input(1);
  // Had last_count_ become 1, this sample would look like a move and take no lock.
  EXPECT_EQ(Reason(), "single input down");
}

TEST_F(FramerateLimiterTest, DestroyingItReleasesItsLock) {
  Input(2);
  EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
  limiter_.reset();
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
  // Destruction drops the lock without a poke, so the rate falls straight from 30 to 0.
  EXPECT_THAT(platform_->sent, ElementsAre(30u, 0u));
}

// Registered with the input dispatch, it sees every sample the host sends.
TEST(FramerateLimiterDispatchTest, AFingerDownThroughTheDispatchHoldsSixty) {
  auto host = std::make_shared<NiceMock<MockEngineListener>>();
  auto dispatch = std::make_shared<input::InputDispatch>(std::make_shared<settings::Flags>(host));
  auto frames = std::make_shared<FrameState>(std::make_shared<testing::RecordingPlatform>(), host);
  FramerateLimiter limiter(frames, dispatch);
  EXPECT_TRUE(limiter.registered());
  // The count is not set here, since the dispatch fills it in.
  input::InputData down;
  down.type = 2;
  down.id = 1;
  down.flags = input::TDown | input::InContact;
  dispatch->Dispatch(Camera(), down);
  ASSERT_NE(limiter.lock(), nullptr);
  EXPECT_EQ(limiter.lock()->reason(), "single input down");
  EXPECT_EQ(frames->GetTargetFramerate(), 60u);
  input::InputData up = down;
  up.flags = input::TUp;
  dispatch->Dispatch(Camera(), up);
  // The lift brings the count to 0. Only the limiter's own lock is checked, as the poke still
  // keeps the target at 30.
  EXPECT_EQ(limiter.lock(), nullptr);
}

}  // namespace
}  // namespace quillora
