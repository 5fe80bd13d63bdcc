/*
 * Tests the controller with recording tools in place of the real ones, on top of a real pan
 * handler, camera controller and flags. A test installs tools, selects types or sets flags, and
 * then reads the tools' enabled state, their counters and the one-finger pan setting. Taps travel
 * through the input dispatch, so they also show which tools input really reaches. Where the
 * controller should refuse a request, the log output is captured and compared.
 */
#include "engine/realtime/controller/tool_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/camera_controller/camera_controller.h"
#include "engine/camera_controller/pan_handler.h"
#include "engine/realtime/controller/null_tool.h"
#include "engine/realtime/controller/query_tool.h"
#include "engine/realtime/testing/tool_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using input::InputData;

// A tool that records what the controller and the dispatch do to it.
class RecordingTool : public Tool {
 public:
  // Registering makes the tool reachable by taps, which lets a test prove that a disabled tool
  // gets none. `destroyed`, when given, must outlive the tool, because the destructor writes to
  // it.
  RecordingTool(std::shared_ptr<input::InputDispatch> dispatch, bool* destroyed = nullptr)
      : Tool(input::kDefaultToolPriority), destroyed_(destroyed) {
    RegisterForInput(std::move(dispatch));
  }
  ~RecordingTool() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }
  void Draw(const Camera&, double) override {}
  void Update(const Camera&, double frame_time) override { updates.push_back(frame_time); }
  int32_t OnInput(InputData&, const Camera&) override {
    ++inputs;
    return input::Pass;
  }

  // The frame times in order of arrival, one per Update call.
  std::vector<double> updates;
  // Counts events, not gestures: a tap adds 2, one for its down and one for its up.
  int inputs = 0;

 private:
  bool* destroyed_;
};

// Adds the interface that CommitCrop looks for with a dynamic_cast; a plain RecordingTool under
// Crop would be rejected there.
class FakeCropTool : public RecordingTool, public CropCommitTarget {
 public:
  using RecordingTool::RecordingTool;
  void Commit() override { ++commits; }
  int commits = 0;
};

// Gives the controller an answer that the test sets directly through `live`.
class FakeEditTool : public RecordingTool, public LiveSelectionSource {
 public:
  using RecordingTool::RecordingTool;
  bool IsSelectionLive() const override { return live; }
  bool live = false;
};

class ToolControllerTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    view_->SetScreenDim({kSize, kSize});
    // The objects are built in order of dependence: the camera controller needs the page, frame
    // state and animations, the pan handler needs the camera controller, and the tool controller
    // needs the pan handler.
    page_ = std::make_shared<PageBounds>(std::make_shared<PagePropertiesNotifier>(host_));
    frame_state_ = std::make_shared<FrameState>(platform_, host_);
    animations_ = std::make_shared<AnimationController>(frame_state_);
    camera_controller_ = std::make_shared<DefaultCameraController>(view_, page_, frame_state_,
                                                                   dispatch_, animations_);
    pan_ = std::make_shared<DefaultPanHandler>(dispatch_, view_, flags_, camera_controller_);
    // Shares `flags_` with the pan handler, so a flag set by a test is seen by both.
    controller_ = std::make_unique<ToolController>(pan_, flags_);
  }
  void TearDown() override {
    // Released in the reverse order of creation, and before the base class tears down the dispatch
    // and flags they use.
    controller_.reset();
    pan_.reset();
    camera_controller_.reset();
    ToolTest::TearDown();
  }
  // The controller owns the tool and the returned pointer only observes it. Use this for a type
  // that has no tool yet: AddTool destroys a second one, which would leave the pointer dangling.
  template <typename T>
  T* Install(ToolType type) {
    auto tool = std::make_unique<T>(dispatch_);
    T* raw = tool.get();
    controller_->AddTool(type, std::move(tool));
    return raw;
  }
  // A tap through the dispatch, as the host's input arrives.
  void Tap() {
    Down(1, {30, 30});
    Up(1, {30, 30});
  }

  std::shared_ptr<Camera> view_ = std::make_shared<Camera>();
  std::shared_ptr<PageBounds> page_;
  std::shared_ptr<FrameState> frame_state_;
  std::shared_ptr<AnimationController> animations_;
  std::shared_ptr<DefaultCameraController> camera_controller_;
  std::shared_ptr<DefaultPanHandler> pan_;
  std::unique_ptr<ToolController> controller_;
};

TEST_F(ToolControllerTest, StartsWithTheNullToolAndOneFingerPan) {
  EXPECT_EQ(controller_->EffectiveToolType(), ToolType::NoTool);
  Tool* active = controller_->GetActiveTool();
  ASSERT_NE(active, nullptr);
  // The type is checked as well as the pointer, since any tool could be installed under NoTool.
  EXPECT_NE(dynamic_cast<NullTool*>(active), nullptr);
  EXPECT_FALSE(active->IsEnabled());
  EXPECT_FALSE(active->registered());
  InputData d;
  EXPECT_EQ(active->OnInput(d, camera_), input::Refuse);
  EXPECT_TRUE(pan_->one_finger_pan());
}

TEST_F(ToolControllerTest, SelectingEnablesExactlyOneToolAndPansOnlyForTheNullTool) {
  RecordingTool* line = Install<RecordingTool>(ToolType::Line);
  RecordingTool* eraser = Install<RecordingTool>(ToolType::MagicEraser);
  // AddTool has disabled both, so nothing is active merely by being installed.
  EXPECT_FALSE(line->IsEnabled());
  EXPECT_FALSE(eraser->IsEnabled());

  controller_->SetToolType(ToolType::Line);
  EXPECT_TRUE(line->IsEnabled());
  EXPECT_FALSE(eraser->IsEnabled());
  EXPECT_FALSE(pan_->one_finger_pan());
  EXPECT_EQ(controller_->GetSelectedTool(), line);
  // Twice in a row: disabled and enabled again.
  controller_->SetToolType(ToolType::Line);
  EXPECT_TRUE(line->IsEnabled());

  controller_->SetToolType(ToolType::MagicEraser);
  EXPECT_FALSE(line->IsEnabled());
  EXPECT_TRUE(eraser->IsEnabled());
  Tap();
  // The down and the up both reach the eraser. The line tool is registered with the same dispatch
  // but is disabled, so it sees neither.
  EXPECT_EQ(eraser->inputs, 2);
  EXPECT_EQ(line->inputs, 0);

  controller_->SetToolType(ToolType::NoTool);
  EXPECT_FALSE(eraser->IsEnabled());
  EXPECT_TRUE(pan_->one_finger_pan());
}

TEST_F(ToolControllerTest, ReadOnlyModeActivatesTheNullToolUntilCleared) {
  RecordingTool* line = Install<RecordingTool>(ToolType::Line);
  controller_->SetToolType(ToolType::Line);

  flags_->SetFlag(settings::Flag::ReadOnlyMode, true);
  EXPECT_EQ(controller_->EffectiveToolType(), ToolType::NoTool);
  EXPECT_NE(dynamic_cast<NullTool*>(controller_->GetActiveTool()), nullptr);
  // The selection outlives read-only mode; that is how the controller knows which tool to bring
  // back.
  EXPECT_EQ(controller_->GetSelectedTool(), line);
  EXPECT_FALSE(line->IsEnabled());
  EXPECT_TRUE(pan_->one_finger_pan());
  Tap();
  EXPECT_EQ(line->inputs, 0);
  // Selecting while read-only keeps the null tool active.
  controller_->SetToolType(ToolType::Line);
  EXPECT_FALSE(line->IsEnabled());

  flags_->SetFlag(settings::Flag::ReadOnlyMode, false);
  EXPECT_EQ(controller_->EffectiveToolType(), ToolType::Line);
  EXPECT_TRUE(line->IsEnabled());
  EXPECT_FALSE(pan_->one_finger_pan());
  Tap();
  // Exactly one tap's worth: the tap made while read-only added nothing.
  EXPECT_EQ(line->inputs, 2);

  // Other flags change nothing; with the null tool selected, panning stays.
  flags_->SetFlag(settings::Flag::RotationEnabled, true);
  EXPECT_TRUE(line->IsEnabled());
  controller_->SetToolType(ToolType::NoTool);
  // Here the selected and the active tool are both the null tool, so entering and leaving
  // read-only mode must end with it active and panning still on.
  flags_->SetFlag(settings::Flag::ReadOnlyMode, true);
  flags_->SetFlag(settings::Flag::ReadOnlyMode, false);
  EXPECT_TRUE(pan_->one_finger_pan());
  EXPECT_FALSE(line->IsEnabled());
}

TEST_F(ToolControllerTest, TheFirstToolInstalledUnderATypeStays) {
  RecordingTool* first = Install<RecordingTool>(ToolType::Line);
  bool destroyed = false;
  // Built by hand instead of through Install, because the test needs the `destroyed` flag and must
  // not keep a pointer to a tool that is dropped.
  controller_->AddTool(ToolType::Line, std::make_unique<RecordingTool>(dispatch_, &destroyed));
  EXPECT_TRUE(destroyed);
  controller_->SetToolType(ToolType::Line);
  EXPECT_EQ(controller_->GetActiveTool(), first);
  EXPECT_TRUE(controller_->HasTool(ToolType::Line));
  EXPECT_FALSE(controller_->HasTool(ToolType::Pusher));
}

TEST_F(ToolControllerTest, AnUninstalledTypeIsRefusedWithAnError) {
  RecordingTool* line = Install<RecordingTool>(ToolType::Line);
  controller_->SetToolType(ToolType::Line);
  testing::ReportCapture capture;
  controller_->SetToolType(ToolType::Pusher);
  // 42 stands for a number with no tool behind it; it is refused by the same lookup as Pusher.
  controller_->SetToolType(static_cast<ToolType>(42));
  // One line for each refused call.
  EXPECT_EQ(capture.TakeLines().size(), 2u);
  EXPECT_EQ(controller_->tool_type(), ToolType::Line);
  EXPECT_TRUE(line->IsEnabled());
}

TEST_F(ToolControllerTest, EveryToolIsUpdatedEveryFrame) {
  RecordingTool* line = Install<RecordingTool>(ToolType::Line);
  RecordingTool* pusher = Install<RecordingTool>(ToolType::Pusher);
  controller_->SetToolType(ToolType::Line);
  controller_->UpdateTools(camera_, 3.5);
  controller_->UpdateTools(camera_, 3.6);
  EXPECT_EQ(line->updates, (std::vector<double>{3.5, 3.6}));
  // The pusher was never selected, yet it gets both frame times: updates do not depend on being
  // enabled.
  EXPECT_EQ(pusher->updates, (std::vector<double>{3.5, 3.6}));
}

TEST_F(ToolControllerTest, CropCommitsOnlyWhileTheCropToolIsActive) {
  testing::ReportCapture capture;
  controller_->CommitCrop();
  // Taking the texts also empties the capture, so each later check sees only its own messages.
  EXPECT_EQ(capture.TakeTexts(),
            std::vector<std::string>{"attempt to commit crop with no crop tool present"});

  Install<RecordingTool>(ToolType::Line);
  FakeCropTool* crop = Install<FakeCropTool>(ToolType::Crop);
  controller_->SetToolType(ToolType::Line);
  controller_->CommitCrop();
  EXPECT_EQ(capture.TakeTexts(),
            std::vector<std::string>{"attempt to commit crop with crop tool not in use"});

  controller_->SetToolType(ToolType::Crop);
  controller_->CommitCrop();
  EXPECT_EQ(crop->commits, 1);
  EXPECT_TRUE(capture.TakeTexts().empty());

  // Crop stays the selected type, but its tool is now disabled, so the commit is turned down and
  // the count stays at 1.
  flags_->SetFlag(settings::Flag::ReadOnlyMode, true);
  controller_->CommitCrop();
  EXPECT_EQ(capture.TakeTexts(),
            std::vector<std::string>{"attempt to commit crop with crop tool not in use"});
  EXPECT_EQ(crop->commits, 1);
}

TEST_F(ToolControllerTest, TheLiveSelectionIsTheEditTools) {
  EXPECT_FALSE(controller_->IsSelectionLive());
  FakeEditTool* edit = Install<FakeEditTool>(ToolType::Edit);
  EXPECT_FALSE(controller_->IsSelectionLive());
  // Edit is never selected in this test: the answer comes from the installed tool whether or not
  // it is enabled.
  edit->live = true;
  EXPECT_TRUE(controller_->IsSelectionLive());
}

}  // namespace
}  // namespace quillora
