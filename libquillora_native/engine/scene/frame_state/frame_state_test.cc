/*
 * Drives a FrameState by hand and checks what reaches the host and at which moment. The recording
 * platform keeps each rate in its sent list and also writes it to log_, which the frame-end
 * listener shares, so tests of order can compare a single list. Frame times are plain numbers
 * given to FrameStart; no test depends on a real clock for them.
 */
#include "engine/scene/frame_state/frame_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/public/mock_engine_listener.h"
#include "engine/rendering/gl_managers/texture_manager.h"
#include "engine/scene/frame_state/debug_timer.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::InSequence;
using ::testing::IsEmpty;
using ::testing::NiceMock;
using ::testing::StartsWith;

class RecordingFrameEndListener : public FrameEndListener {
 public:
  explicit RecordingFrameEndListener(std::vector<std::string>* log) : log_(log) {}
  void OnFrameEnd() override { log_->push_back("frame end"); }

 private:
  std::vector<std::string>* log_;
};

class FrameStateTest : public ::testing::Test {
 protected:
  // The order of these members matters: platform_ takes the address of log_, and frames_ takes
  // platform_ and engine_. Destruction runs backwards, so frames_ goes while the log it may still
  // reach through the platform exists.
  std::vector<std::string> log_;
  std::shared_ptr<testing::RecordingPlatform> platform_ =
      std::make_shared<testing::RecordingPlatform>(&log_);
  std::shared_ptr<NiceMock<MockEngineListener>> engine_ =
      std::make_shared<NiceMock<MockEngineListener>>();
  FrameState frames_{platform_, engine_};
  Camera camera_;
};

TEST_F(FrameStateTest, WithoutLocksTheFirstFrameEndSendsZero) {
  frames_.FrameStart(1.0);
  // With no poke lock to drop, FrameStart evaluates no rate at all.
  EXPECT_THAT(platform_->sent, IsEmpty());
  frames_.FrameEnd(camera_);
  EXPECT_THAT(platform_->sent, ElementsAre(0u));
}

TEST_F(FrameStateTest, TheFirstLockBeforeAnyFrameEndIsSentAtOnce) {
  auto lock = frames_.AcquireFramerateLock(30, "first");
  // The last sent rate starts as kNoRateSent, so 30 counts as a change even though no frame has
  // run.
  EXPECT_THAT(platform_->sent, ElementsAre(30u));
  EXPECT_EQ(lock->rate(), 30u);
  EXPECT_EQ(lock->reason(), "first");
}

TEST_F(FrameStateTest, TheHighestLockWinsAndDroppingItOutsideAFrameSendsAtOnce) {
  auto low = frames_.AcquireFramerateLock(30, "low");
  auto high = frames_.AcquireFramerateLock(60, "high");
  EXPECT_EQ(frames_.GetTargetFramerate(), 60u);
  high.reset();
  EXPECT_EQ(frames_.GetTargetFramerate(), 30u);
  EXPECT_THAT(platform_->sent, ElementsAre(30u, 60u, 30u));
  low.reset();
  EXPECT_THAT(platform_->sent, ElementsAre(30u, 60u, 30u, 0u));
}

TEST_F(FrameStateTest, DroppingOneOfTwoEqualLocksSendsNothing) {
  auto a = frames_.AcquireFramerateLock(30, "a");
  auto b = frames_.AcquireFramerateLock(30, "b");
  // One of two 30 entries goes, the target stays equal to the last sent rate, and UpdateFramerate
  // returns early.
  a.reset();
  EXPECT_EQ(frames_.GetTargetFramerate(), 30u);
  EXPECT_THAT(platform_->sent, ElementsAre(30u));
}

TEST_F(FrameStateTest, ALockTakenInAFrameIsSentAtItsEnd) {
  frames_.FrameStart(1.0);
  auto lock = frames_.AcquireFramerateLock(60, "in frame");
  EXPECT_THAT(platform_->sent, IsEmpty());
  frames_.FrameEnd(camera_);
  EXPECT_THAT(platform_->sent, ElementsAre(60u));
  // Dropped in the next frame: held back until that frame's end, too.
  frames_.FrameStart(2.0);
  lock.reset();
  EXPECT_THAT(platform_->sent, ElementsAre(60u));
  frames_.FrameEnd(camera_);
  EXPECT_THAT(platform_->sent, ElementsAre(60u, 0u));
}

TEST_F(FrameStateTest, EveryFrameEndSendsTheRateChangedOrNot) {
  auto lock = frames_.AcquireFramerateLock(30, "held");
  for (int i = 0; i < 3; ++i) {
    frames_.FrameStart(i);
    frames_.FrameEnd(camera_);
  }
  // A reshape runs the frame end without a frame start.
  frames_.FrameEnd(camera_);
  // One 30 comes from taking the lock, three from the loop and one from the extra frame end.
  EXPECT_THAT(platform_->sent, ElementsAre(30u, 30u, 30u, 30u, 30u));
}

TEST_F(FrameStateTest, PokesHoldOneLockUntilTheNextFrameStart) {
  frames_.Poke();
  // The second poke finds the lock already held and returns, so a single frame start is enough to
  // bring the target back to 0.
  frames_.Poke();
  EXPECT_EQ(frames_.GetTargetFramerate(), 30u);
  EXPECT_THAT(platform_->sent, ElementsAre(30u));
  frames_.FrameStart(1.0);
  EXPECT_EQ(frames_.GetTargetFramerate(), 0u);
  EXPECT_THAT(platform_->sent, ElementsAre(30u));  // not sent inside the frame
  // A poke inside a frame lasts into the next one.
  frames_.Poke();
  frames_.FrameEnd(camera_);
  frames_.FrameStart(2.0);
  frames_.FrameEnd(camera_);
  // The second 30 is sent at the end of the first frame, with the inner poke held. The second
  // frame's start drops that poke, and its end sends 0.
  EXPECT_THAT(platform_->sent, ElementsAre(30u, 30u, 0u));
}

TEST_F(FrameStateTest, SequencePointsAreReportedOnceInTheirOrder) {
  {
    // Without the sequence the mock would accept the two calls in either order. 7 before 3 also
    // shows that the points are not sorted.
    InSequence order;
    EXPECT_CALL(*engine_, SequencePointReached(7));
    EXPECT_CALL(*engine_, SequencePointReached(3));
  }
  frames_.FrameStart(1.0);
  frames_.AddReachedSequencePoint(7);
  frames_.AddReachedSequencePoint(3);
  frames_.FrameEnd(camera_);
  ::testing::Mock::VerifyAndClearExpectations(engine_.get());
  // A NiceMock lets unexpected calls pass silently, so a repeated report has to be ruled out
  // explicitly.
  EXPECT_CALL(*engine_, SequencePointReached(::testing::_)).Times(0);
  frames_.FrameStart(2.0);
  frames_.FrameEnd(camera_);
}

TEST_F(FrameStateTest, ReleasingAnUnheldRateIsReportedAndChangesNothing) {
  auto lock = frames_.AcquireFramerateLock(30, "held");
  // Set up before the failing release so that its report and log line are captured.
  testing::ReportCapture capture;
  frames_.ReleaseFramerateLock(45, "never taken");
  EXPECT_EQ(capture.TakeReports(), 1);
  const auto lines = capture.TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].priority, testing::ReportCapture::kError);
  EXPECT_THAT(lines[0].text, StartsWith("expected f != min_framerate_locks_.end() in "));
  EXPECT_THAT(lines[0].text, HasSubstr("FrameState::ReleaseFramerateLock"));
  // What follows the colon is left unmatched, so moving code within frame_state.cc does not break
  // the test.
  EXPECT_THAT(lines[0].text, HasSubstr(" at frame_state.cc:"));
  EXPECT_EQ(frames_.GetTargetFramerate(), 30u);
  // The check fails before the erase and before UpdateFramerate, so the held 30 stays and nothing
  // more is sent.
  EXPECT_THAT(platform_->sent, ElementsAre(30u));
}

TEST_F(FrameStateTest, FrameStartKeepsCountAndTimes) {
  EXPECT_EQ(frames_.GetFrameCount(), 0u);
  frames_.FrameStart(10.5);
  EXPECT_TRUE(frames_.InFrame());
  frames_.FrameEnd(camera_);
  EXPECT_FALSE(frames_.InFrame());
  // FrameStart moves 10.5 into the previous time before storing 10.75.
  frames_.FrameStart(10.75);
  EXPECT_EQ(frames_.GetFrameCount(), 2u);
  EXPECT_EQ(frames_.GetFrameTime(), 10.75);
  EXPECT_EQ(frames_.GetPreviousFrameTime(), 10.5);
}

TEST_F(FrameStateTest, FrameEndKeepsACopyOfTheCamera) {
  EXPECT_EQ(frames_.GetLastFrameCamera(), nullptr);
  camera_.SetWorldWindow(rect::FromPoints(0, 0, 100, 100));
  frames_.FrameEnd(camera_);
  // The source camera is changed after the frame end: if only a pointer to it were kept, the width
  // below would be 10 and not 100.
  camera_.SetWorldWindow(rect::FromPoints(0, 0, 10, 10));
  ASSERT_NE(frames_.GetLastFrameCamera(), nullptr);
  const rect kept = frames_.GetLastFrameCamera()->VisibleWorldRect();
  EXPECT_NEAR(kept.Width(), 100, 1e-3);
  EXPECT_NEAR(kept.Left(), 0, 1e-3);
}

TEST_F(FrameStateTest, ListenersHearTheFrameEndBeforeTheRateIsSent) {
  auto listener = std::make_unique<RecordingFrameEndListener>(&log_);
  frames_.RegisterListener(listener.get());
  frames_.FrameEnd(camera_);
  // FrameEnd calls the listeners before NotifyFramerate, so a lock a listener takes or drops is
  // already part of the rate sent.
  EXPECT_THAT(log_, ElementsAre("frame end", "fps 0"));
  listener.reset();  // leaves by itself
  frames_.FrameEnd(camera_);
  EXPECT_THAT(log_, ElementsAre("frame end", "fps 0", "fps 0"));
  EXPECT_EQ(frames_.frame_end_dispatch()->ListenerCount(), 0u);
}

TEST_F(FrameStateTest, TheTextureManagersRequestsGoOutAtTheFrameEnd) {
  // A local, so it is destroyed before the fixture's frames_, whose address it was given.
  TextureManager textures(platform_, &frames_);
  TextureInfo missing("img://a");
  Texture* texture = nullptr;
  // The miss does not reach the platform yet, which is why the log is still empty on the next
  // line.
  EXPECT_FALSE(textures.GetTexture(missing, &texture));
  EXPECT_THAT(log_, IsEmpty());
  frames_.FrameEnd(camera_);
  EXPECT_THAT(log_, ElementsAre("request img://a", "fps 0"));
}

TEST(DebugTimerTest, MeasuresNothing) {
  DebugTimer timer(std::make_shared<WallClock>(), "draw time");
  timer.Begin();
  timer.End();
  EXPECT_EQ(timer.name(), "draw time");
  EXPECT_EQ(timer.last(), 0);
  EXPECT_EQ(timer.mean(), 0);
  EXPECT_EQ(timer.max(), 0);
  // Exact comparison works because the member is initialised from the same literal and nothing
  // changes it.
  EXPECT_EQ(timer.smoothing(), 0.9);
}

}  // namespace
}  // namespace quillora
