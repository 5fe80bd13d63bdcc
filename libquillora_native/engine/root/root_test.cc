// The root controller, the update loop, the root renderer and the scene
// bridge, driven through a headless engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/public/testing/engine_fixture.h"
#include "engine/realtime/controller/null_tool.h"
#include "engine/realtime/controller/query_tool.h"
#include "engine/realtime/edit/crop_tool.h"
#include "engine/realtime/edit/edit_tool.h"
#include "engine/realtime/filter_chooser/filter_chooser_tool.h"
#include "engine/realtime/line_tool.h"
#include "engine/realtime/magic_eraser/magic_eraser.h"
#include "engine/realtime/pusher/pusher_tool.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/root/root_controller.h"
#include "engine/root/unsafe_scene_helper.h"
#include "engine/root/update_loop.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using testing::EngineTest;
using testing::ProtoRect;
using testing::ReportCapture;
using testing::StrokeBundle;

// The budget is one frame period less 0.006 s, with 0.001 s as the floor. At 60 fps that is
// 0.016667 - 0.006 = 0.010667; at 200 fps 0.005 - 0.006 is negative, so the floor applies. A rate
// of 0 must give infinity, meaning no limit, and not a division result that ends up at the floor.
TEST(UpdateBudgetTest, FramePeriodLessSixMillisecondsAtLeastOne) {
  EXPECT_NEAR(UpdateBudget(60), 0.010667, 1e-6);
  EXPECT_NEAR(UpdateBudget(120), 0.002333, 1e-6);
  EXPECT_EQ(UpdateBudget(200), 0.001);
  EXPECT_EQ(UpdateBudget(0), std::numeric_limits<double>::infinity());
}

// Finishes on the worker at once and counts its GL-thread ends.
class CountingTask : public Task {
 public:
  // Both counters belong to the test and must outlive the task.
  explicit CountingTask(std::atomic<int>* executed, int* completed)
      : executed_(executed), completed_(completed) {}
  // Runs off the test's thread while the test polls the counter, hence the atomic.
  void Execute() override { ++*executed_; }
  // Runs inside the update on the test's own thread, so a plain int is enough.
  void OnPostExecute() override { ++*completed_; }

 private:
  std::atomic<int>* executed_;
  int* completed_;
};

class RootTest : public EngineTest {
 protected:
  RootController& root() { return engine_->root_controller(); }
  const Services& services() { return root().services(); }
  ToolController* tools() { return services().Get<ToolController>(); }
};

// Two tasks are pushed so that an update which completes just one finished task per call would
// fail here.
TEST_F(RootTest, EveryFinishedTaskCompletesInOneUpdate) {
  MakeEngine();
  std::atomic<int> executed{0};
  int completed = 0;
  ITaskRunner* runner = services().Get<ITaskRunner>();
  runner->PushTask(std::make_shared<CountingTask>(&executed, &completed));
  runner->PushTask(std::make_shared<CountingTask>(&executed, &completed));
  // Waits at most 500 * 5 ms = 2.5 s for the worker, and leaves early once both tasks have run.
  for (int i = 0; i < 500 && executed < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Fatal on purpose: if the tasks have not run, the count after the update says nothing about the
  // update.
  ASSERT_EQ(executed, 2);
  services().Get<UpdateLoop>()->Update(60, 1.0);
  EXPECT_EQ(completed, 2);
}

// The casts check the concrete class behind each tool type, so two tools registered under each
// other's type would be caught even though both lookups give a non-null pointer.
TEST_F(RootTest, EveryToolIsInstalledWithTheLineToolActive) {
  MakeEngine();
  EXPECT_NE(dynamic_cast<LineTool*>(tools()->GetTool(ToolType::Line)), nullptr);
  EXPECT_NE(dynamic_cast<QueryTool*>(tools()->GetTool(ToolType::Query)), nullptr);
  EXPECT_NE(dynamic_cast<tools::EditTool*>(tools()->GetTool(ToolType::Edit)), nullptr);
  EXPECT_NE(dynamic_cast<MagicEraser*>(tools()->GetTool(ToolType::MagicEraser)), nullptr);
  EXPECT_NE(dynamic_cast<NullTool*>(tools()->GetTool(ToolType::NoTool)), nullptr);
  EXPECT_NE(dynamic_cast<FilterChooserTool*>(tools()->GetTool(ToolType::FilterChooser)), nullptr);
  EXPECT_NE(dynamic_cast<tools::PusherTool*>(tools()->GetTool(ToolType::Pusher)), nullptr);
  EXPECT_NE(dynamic_cast<tools::CropTool*>(tools()->GetTool(ToolType::Crop)), nullptr);
  EXPECT_EQ(tools()->GetActiveTool(), tools()->GetTool(ToolType::Line));
  EXPECT_TRUE(tools()->GetActiveTool()->IsEnabled());
  // The tools that are not active must start disabled. NoTool is left out of this list; the line
  // tool is checked as enabled above.
  for (const ToolType other : {ToolType::Query, ToolType::Edit, ToolType::MagicEraser,
                               ToolType::FilterChooser, ToolType::Pusher, ToolType::Crop}) {
    EXPECT_FALSE(tools()->GetTool(other)->IsEnabled()) << static_cast<int>(other);
  }
}

TEST_F(RootTest, ToolParamsSelectEveryInstalledTool) {
  MakeEngine();
  ReportCapture capture;
  // The same number is cast to the proto enum and to the engine's ToolType, so this also holds the
  // two enums to the same numbering. A value inserted in just one of them breaks the test.
  for (const int tool : {2, 3, 4, 5, 6, 7, 8}) {
    proto::ToolParams params;
    params.set_tool(static_cast<proto::ToolType>(tool));
    root().SetToolParams(params);  // the pusher without its parameters only selects
    EXPECT_EQ(tools()->GetActiveTool(), tools()->GetTool(static_cast<ToolType>(tool))) << tool;
  }
  // Read once after the loop, so a report from any of the seven selections fails the test.
  EXPECT_TRUE(capture.TakeTexts().empty());
  // Deselect-all goes to the edit tool, which has no live selection.
  EXPECT_FALSE(root().EditToolRequest());
}

// 0 and 9 are the nearest numbers outside the accepted range, whose ends are exclusive. Each gives
// two reports in a fixed order, the range check's and then the controller's, and the line tool
// that was active from the start stays active.
TEST_F(RootTest, ToolNumbersOutsideTheRangeChangeNothing) {
  MakeEngine();
  ReportCapture capture;
  for (const int tool : {0, 9}) {
    proto::ToolParams params;
    params.set_tool(static_cast<proto::ToolType>(tool));
    root().SetToolParams(params);
    const std::string n = std::to_string(tool);
    EXPECT_THAT(capture.TakeTexts(), ElementsAre(n + " not in (0, 9)", "Invalid tool " + n));
    EXPECT_NE(dynamic_cast<LineTool*>(tools()->GetActiveTool()), nullptr);
  }
  proto::ToolParams line;
  line.set_tool(proto::Line);
  root().SetToolParams(line);
  // Taking the texts also empties the capture, so the check after the second call sees only what
  // that call reported. The same message object is sent again with just the brush type added.
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("Line tool missing brush type!"));
  line.set_brush_type(proto::ROUND_BRUSH);
  root().SetToolParams(line);
  EXPECT_TRUE(capture.TakeTexts().empty());
}

// A host may repeat a size it has already given, and that call must still end a frame. Each
// recorded target rate counts as one frame end, so the test compares the growth of that list and
// not its absolute length.
TEST_F(RootTest, EveryReshapeEndsAFrameAndResizesTheRenderer) {
  MakeEngine();
  ReportCapture capture;
  const size_t ends = host_->target_fps.size();
  root().Reshape(kSize, kSize);  // the stored size
  EXPECT_EQ(host_->target_fps.size(), ends + 1);
  EXPECT_TRUE(capture.TakeTexts().empty());
  root().Reshape(80, 60);
  EXPECT_EQ(host_->target_fps.size(), ends + 2);
  EXPECT_EQ(services().Get<SceneGraphRenderer>()->GetSize(), glm::ivec2(80, 60));
  EXPECT_EQ(services().Get<Camera>()->ScreenDim(), glm::ivec2(80, 60));
  EXPECT_EQ(root().screen_size(), glm::ivec2(80, 60));
  // The camera controller's set-position brings a view far off the page back.
  Camera* camera = services().Get<Camera>();
  // The window is 80 by 60 like the screen, so fitting it to the screen's aspect gives no reason
  // to change it. If it moves after the reshape, that is because it was brought back to the page.
  const rect away = rect::FromPoints(1000, 1000, 1080, 1060);
  camera->SetWorldWindow(away);
  root().Reshape(80, 60);
  EXPECT_NE(camera->VisibleWorldRect(), away);
  EXPECT_LT(camera->VisibleWorldRect().Left(), 500.0f);
}

// Two ids against one matrix: the message gives the id count first, then the matrix count.
TEST_F(RootTest, SetTransformsNeedsEqualSizes) {
  MakeEngine();
  ReportCapture capture;
  root().SetTransforms({"a", "b"}, {glm::mat4(1.0f)}, SourceDetails::FromHost(0));
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("SetTransforms expected equal sizes. Actual: 2, 1"));
}

// The order of the two commands matters: page bounds that reach the scene bridge move the camera
// onto the page, so the wider camera position has to come second or the area outside the page
// would not be in view.
TEST_F(RootTest, NewRootRendererClearsToTheOutOfBoundsGrey) {
  MakeEngine();
  proto::Command command;
  *command.mutable_page_bounds() = ProtoRect(0, 0, 50, 50);
  engine_->handleCommand(command);
  // Cleared so that the second command carries the camera position alone and does not set the page
  // bounds again.
  command.Clear();
  *command.mutable_camera_position() = ProtoRect(0, 0, kSize, kSize);
  engine_->handleCommand(command);
  Draw();
  EXPECT_EQ(host_->bind_screen_count, 1);
  EXPECT_EQ(services().Get<RootRenderer>()->out_of_bounds_color(), glm::vec4(0.8f, 0.8f, 0.8f, 1));
  // The page ends 45% into row 95: the scissor takes the whole row.
  EXPECT_THAT(Pixel(5, 95), ElementsAre(250, 250, 250, 255));
  // Row 97 lies wholly outside the page and keeps the clear colour: 0.8 * 255 = 204.
  EXPECT_THAT(Pixel(5, 97), ElementsAre(204, 204, 204, 255));
}

// A camera fitted to the page shows the page colour (250) on every pixel,
// on either screen orientation and whether or not the surface has a depth
// buffer, through either scene renderer. A narrower page (the camera fitted
// around it) shows exactly the page colour or the out-of-bounds grey (204).
struct PageFillCase {
  int width;
  int height;
  int depth_bits;
  RenderingStrategy strategy;
  int page_width;  // 0: the screen's
};

class PageFillTest : public RootTest, public ::testing::WithParamInterface<PageFillCase> {
 protected:
  // gtest runs the constructor before SetUp and the test body, so the screen size and depth bits
  // are in place before either uses them.
  PageFillTest() {
    width_ = GetParam().width;
    height_ = GetParam().height;
    depth_bits_ = GetParam().depth_bits;
  }
};

// Sorts every pixel into page, grey or other. One blended or uncovered pixel at an edge is enough
// to fail, which is what a sampled check in the middle of the page would miss.
TEST_P(PageFillTest, PixelsShowThePageColourExactly) {
  const PageFillCase& c = GetParam();
  // Starts at -1 so that a query which writes nothing cannot pass for a surface without depth.
  // Only zero against non-zero is compared, since the surface may have more bits than were asked
  // for.
  GLint depth = -1;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  ASSERT_EQ(depth == 0, c.depth_bits == 0);
  MakeEngine(c.strategy);
  // The page gets the full screen height, so the out-of-bounds colour shows only at its sides.
  // With 0 the engine keeps the page it was made with.
  if (c.page_width != 0) {
    proto::Command command;
    *command.mutable_page_bounds() = ProtoRect(0, 0, c.page_width, height_);
    engine_->handleCommand(command);
  }
  for (int i = 0; i < 5; ++i) Draw();  // the triple-buffered front is complete
  const std::vector<uint8_t> pixels = gl_.ReadPixels();
  int page = 0, grey = 0, other = 0;
  std::string first;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // Four bytes per pixel, rows packed without padding. In a 240 wide image the pixel (1, 2)
      // starts at (2 * 240 + 1) * 4 = 1924.
      const uint8_t* p = &pixels[(static_cast<size_t>(y) * width_ + x) * 4];
      // The channels must be equal and alpha full, so a tinted or half transparent pixel counts as
      // other even if its red happens to be 250 or 204.
      const bool opaque_grey = p[0] == p[1] && p[1] == p[2] && p[3] == 255;
      if (opaque_grey && p[0] == 250) {
        ++page;
      } else if (opaque_grey && p[0] == 204) {
        ++grey;
      } else if (other++ == 0) {
        // Only the first stray pixel is described, as the failure text; the rest are just counted.
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) +
                " " + std::to_string(p[3]);
      }
    }
  }
  EXPECT_EQ(other, 0) << first;
  if (c.page_width == 0) {
    EXPECT_EQ(grey, 0);
  } else {
    EXPECT_GT(grey, 0);
    // A lower bound and not an equality, because the scissor is widened outward to whole pixels
    // and may add a column. For the 200 wide page on a 320 by 240 screen at least 200 * 240 =
    // 48000 pixels must show the page.
    EXPECT_GE(page, c.page_width * height_);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ScreensAndSurfaces, PageFillTest,
    ::testing::Values(PageFillCase{240, 320, 16, RenderingStrategy::TripleBuffered, 0},
                      PageFillCase{320, 240, 16, RenderingStrategy::TripleBuffered, 0},
                      PageFillCase{240, 320, 16, RenderingStrategy::Direct, 0},
                      PageFillCase{320, 240, 0, RenderingStrategy::TripleBuffered, 0},
                      PageFillCase{100, 100, 0, RenderingStrategy::Direct, 0},
                      PageFillCase{320, 240, 0, RenderingStrategy::TripleBuffered, 200},
                      PageFillCase{320, 240, 0, RenderingStrategy::Direct, 200},
                      PageFillCase{320, 240, 16, RenderingStrategy::TripleBuffered, 200}),
    [](const ::testing::TestParamInfo<PageFillCase>& info) {
      // gtest needs unique names of letters and digits, so every field goes into the name. The
      // first case becomes "240x320Depth16TripleBufferedPage0".
      const PageFillCase& c = info.param;
      return std::to_string(c.width) + "x" + std::to_string(c.height) + "Depth" +
             std::to_string(c.depth_bits) +
             (c.strategy == RenderingStrategy::Direct ? "Direct" : "TripleBuffered") + "Page" +
             std::to_string(c.page_width);
    });

class BridgeTest : public RootTest {
 protected:
  static proto::SourceDetails Origin(proto::SourceDetails_Origin origin) {
    proto::SourceDetails source;
    source.set_origin(origin);
    return source;
  }
  UnsafeSceneHelper* helper() { return root().scene_helper(); }
  SceneGraph* graph() { return services().Get<SceneGraph>(); }
};

// Sends an element, page bounds and a border that would each be taken from a host, so that the
// origin is the one reason for them to have no effect.
TEST_F(BridgeTest, EngineOriginIsIgnored) {
  MakeEngine();
  const proto::SourceDetails engine = Origin(proto::SourceDetails_Origin_ENGINE);
  helper()->ElementAdded(StrokeBundle("e1", rect::FromPoints(1, 1, 9, 9), glm::vec4(1)), "",
                         engine);
  helper()->PageBoundsChanged(ProtoRect(0, 0, 10, 10), engine);
  proto::Border border;
  border.set_uri("border");
  helper()->BorderChanged(border, engine);
  // Lets pending work reach the scene first; without the wait the element could be missing merely
  // because it was not there yet.
  ASSERT_TRUE(DrawUntilSequencePoint(1));
  EXPECT_EQ(graph()->ElementIdFromUUID("e1"), ElementId());
  EXPECT_EQ(services().Get<PageBounds>()->bounds(), rect::FromPoints(0, 0, kSize, kSize));
  EXPECT_FALSE(services().Get<RootRenderer>()->page_border().enabled());
}

// The good transform comes first in the list, so applying transforms while reading them would move
// a1 before the bad one is found.
TEST_F(BridgeTest, OneBadTransformOfTwoChangesNothing) {
  MakeEngine();
  const proto::SourceDetails host = Origin(proto::SourceDetails_Origin_HOST);
  helper()->ElementAdded(StrokeBundle("a1", rect::FromPoints(1, 1, 9, 9), glm::vec4(1)), "", host);
  helper()->ElementAdded(StrokeBundle("a2", rect::FromPoints(1, 1, 9, 9), glm::vec4(1)), "", host);
  ASSERT_TRUE(DrawUntilSequencePoint(1));
  const ElementId a1 = graph()->ElementIdFromUUID("a1");
  const ElementId a2 = graph()->ElementIdFromUUID("a2");
  ASSERT_NE(a1, ElementId());
  ASSERT_NE(a2, ElementId());
  proto::ElementMutation mutation;
  mutation.add_uuid("a1");
  mutation.add_uuid("a2");
  proto::AffineTransform* moved = mutation.add_transform();
  moved->set_tx(5);
  moved->set_scale_x(1);
  moved->set_scale_y(1);
  proto::AffineTransform* flat = mutation.add_transform();
  // A scale of 0 flattens the element along x, which the conversion refuses.
  flat->set_scale_x(0);
  flat->set_scale_y(1);
  const glm::mat4 before1 = graph()->ElementTransform(a1);
  const glm::mat4 before2 = graph()->ElementTransform(a2);
  ReportCapture capture;
  helper()->ElementsMutated(mutation, host);
  EXPECT_THAT(capture.TakeTexts(),
              ::testing::Contains("Failed to read transform from AffineTransform"));
  EXPECT_EQ(graph()->ElementTransform(a1), before1);
  EXPECT_EQ(graph()->ElementTransform(a2), before2);
  // Both readable: both applied.
  flat->set_scale_x(1);
  helper()->ElementsMutated(mutation, host);
  // Only a1 is compared, as the second transform carries no shift and need not change a2.
  EXPECT_NE(graph()->ElementTransform(a1), before1);
}

// Background bounds the engine cannot draw are refused in one line and the
// page keeps its background; drawable ones are taken.
TEST_F(BridgeTest, BackgroundImageBoundsBeyondTheDrawableRange) {
  MakeEngine();
  // The second case has edges about one float step apart at 1e30 (roughly 7.6e22), so it is not
  // empty, yet it is still refused. The last case shows that an ordinary rectangle passes.
  const struct {
    proto::Rect bounds;
    bool taken;
  } cases[] = {
      {ProtoRect(0, 0, 1e30f, 1), false},
      {ProtoRect(1e30f, 0, 1e30f + 1e23f, 1), false},
      {ProtoRect(0, 0, INFINITY, 1), false},
      {ProtoRect(0, 0, 50, 20), true},
  };
  GLResourceManager* resources = services().Get<GLResourceManager>();
  ReportCapture capture;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bounds.xhigh());
    // Drops the image a previous case may have set, so HasImage answers for this case alone.
    resources->background_state->SetColor(*resources->texture_manager, glm::vec4(1));
    proto::BackgroundImageInfo image;
    image.set_uri("paper");
    *image.mutable_first_instance_bounds() = c.bounds;
    helper()->BackgroundImageChanged(image, Origin(proto::SourceDetails_Origin_HOST));
    EXPECT_EQ(resources->background_state->HasImage(), c.taken);
    EXPECT_EQ(capture.TakeTexts().size(), c.taken ? 0u : 1u);
  }
}

// The accepted range includes both of its ends, and the two refused scales lie just beyond them on
// either side.
TEST_F(BridgeTest, BorderScaleRange) {
  MakeEngine();
  struct Case {
    float scale;
    bool accepted;
    const char* refusal;
  };
  const Case cases[] = {
      {0.00001f, true, ""},
      {10000.0f, true, ""},
      {0.0f, false, "could not set page border, invalid scale (0.00)"},
      {20000.0f, false, "could not set page border, invalid scale (20000.00)"},
  };
  ReportCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // Without this a border accepted in an earlier case would still be enabled and hide a refusal.
    helper()->ClearBorder();
    proto::Border border;
    border.set_uri("frame");
    border.set_scale(c.scale);
    helper()->BorderChanged(border, Origin(proto::SourceDetails_Origin_HOST));
    const PageBorder& set = services().Get<RootRenderer>()->page_border();
    EXPECT_EQ(set.enabled(), c.accepted);
    const std::vector<std::string> lines = capture.TakeTexts();
    if (c.accepted) {
      EXPECT_EQ(set.scale(), c.scale);
    } else {
      // Only the last report is compared, since the range check may put its own line before it.
      EXPECT_EQ(lines.back(), c.refusal);
    }
  }
  // Setting an empty string still makes the field present, so this takes the missing-uri path and
  // not the one that clears the border.
  proto::Border empty_uri;
  empty_uri.set_uri("");
  helper()->BorderChanged(empty_uri, Origin(proto::SourceDetails_Origin_HOST));
  EXPECT_EQ(capture.TakeTexts().back(), "could not set page border, missing param uri");
}

}  // namespace
}  // namespace quillora
