/*
 * Checks the adapter through a real TaskRunner and by direct calls. In the first case a gated task
 * keeps the worker busy, so the test can look at the rate while the task is certainly unfinished,
 * then open the gate and service completions on its own thread. The recording platform shows which
 * rates went out.
 */
#include "engine/scene/frame_state/frame_state_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/processing/runner/task_runner.h"
#include "engine/public/mock_listeners.h"
#include "engine/scene/frame_state/testing/recording_platform.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using ::testing::NiceMock;

// A task whose Execute waits until the test opens it.
class GatedTask : public Task {
 public:
  void Execute() override {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before sleeping, so a gate opened before the worker arrives is not
    // missed.
    opened_.wait(lock, [this] { return open_; });
    done_ = true;
    finished_.notify_all();
  }
  void OnPostExecute() override { posted = true; }
  void OpenAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    open_ = true;
    opened_.notify_all();
    // Waiting gives up the mutex, which Execute needs to wake and set done_.
    finished_.wait(lock, [this] { return done_; });
  }
  bool posted = false;

 private:
  std::mutex mutex_;
  std::condition_variable opened_, finished_;
  bool open_ = false;
  bool done_ = false;
};

class FrameStateAccessTest : public ::testing::Test {
 protected:
  std::shared_ptr<testing::RecordingPlatform> platform_ =
      std::make_shared<testing::RecordingPlatform>();
  std::shared_ptr<NiceMock<MockEngineListener>> engine_ =
      std::make_shared<NiceMock<MockEngineListener>>();
  std::shared_ptr<FrameState> frames_ = std::make_shared<FrameState>(platform_, engine_);
  Camera camera_;
};

TEST_F(FrameStateAccessTest, TheTaskRunnerHoldsThirtyFramesWhileItsTaskIsPending) {
  auto task = std::make_shared<GatedTask>();
  {
    TaskRunner runner(std::make_shared<FrameStateAccess>(frames_));
    runner.PushTask(task);
    EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
    runner.ServiceMainThreadTasks();  // not executed yet: the lock stays
    EXPECT_EQ(frames_->GetTargetFramerate(), 30u);
    task->OpenAndWait();
    // The worker appends the task to the completed queue after Execute
    // returns; service until it has been posted.
    while (!task->posted) runner.ServiceMainThreadTasks();
    EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
  }
  // Both changes happen outside a frame and so go out at once, one send each.
  EXPECT_THAT(platform_->sent, ElementsAre(30u, 0u));
}

TEST_F(FrameStateAccessTest, PassesTheFrameTimeAndSequencePoints) {
  FrameStateAccess access(frames_);
  frames_->FrameStart(12.5);
  EXPECT_EQ(access.GetFrameTime(), 12.5);
  EXPECT_CALL(*engine_, SequencePointReached(4));
  access.AddSequencePoint(4);
  frames_->FrameEnd(camera_);
  auto lock = access.AcquireFramerateLock(60, "held");
  EXPECT_EQ(frames_->GetTargetFramerate(), 60u);
  // The fall to 0 shows that the untyped handle runs the real lock's destructor.
  lock.reset();
  EXPECT_EQ(frames_->GetTargetFramerate(), 0u);
}

}  // namespace
}  // namespace quillora
