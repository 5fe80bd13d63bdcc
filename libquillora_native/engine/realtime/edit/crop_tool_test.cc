/*
 * Drives the crop tool with simulated touches and checks the drag it starts, the rectangle that
 * results, the page, the camera view and the drawn pixels. The page lies inside a larger image, so
 * tests that set the background have room to drag edges outwards. The tool and its camera
 * controller share view_, which the animations move, while the overlay is drawn through the
 * fixture's camera_. Animations advance only through Frames, so a test has to run enough of them
 * before it looks at a faded or moved value.
 */
#include "engine/realtime/edit/crop_tool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/realtime/testing/tool_world_fixture.h"
#include "engine/scene/page/page_properties_notifier.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace tools {
namespace {

using quillora::testing::ColorNear;

MATCHER_P2(RectNear, expected, tolerance, "") {
  return std::abs(arg.Left() - expected.Left()) <= tolerance &&
         std::abs(arg.Right() - expected.Right()) <= tolerance &&
         std::abs(arg.Bottom() - expected.Bottom()) <= tolerance &&
         std::abs(arg.Top() - expected.Top()) <= tolerance;
}

// The image leaves 8 units free on every side of the page.
const rect kPage = rect::FromCorners({8, 8}, {56, 56});
const rect kImage = rect::FromCorners({0, 0}, {64, 64});

class CropToolTest : public quillora::testing::ToolWorldTest {
 protected:
  void SetUp() override {
    ToolWorldTest::SetUp();
    view_->CopyFrom(camera_);
    page_->SetBounds(kPage, SourceDetails::FromEngine());
    controller_ = std::make_shared<DefaultCameraController>(view_, page_, frame_state_, dispatch_,
                                                            animations_);
    // Built last, since it takes the controller and the page prepared above.
    tool_ = std::make_unique<CropTool>(dispatch_, controller_, view_, page_, resources_,
                                       animations_);
  }
  void TearDown() override {
    // The tool shares the controller, so it goes first, and both are gone before the base fixture
    // takes down its own parts.
    tool_.reset();
    controller_.reset();
    ToolWorldTest::TearDown();
  }
  void SetBackground(const rect& bounds) {
    resources_->background_state->SetImage(*resources_->texture_manager, TextureInfo("bg"),
                                           bounds);
  }
  // Steps of 0.05 s. Rounding in the sum can add one step, so the tests choose times clearly short
  // of or past the end of an animation.
  void Frames(double seconds) {
    for (double t = 0; t < seconds; t += 0.05) Frame(0.05);
  }

  std::shared_ptr<Camera> view_ = std::make_shared<Camera>();
  std::shared_ptr<PageBounds> page_ = std::make_shared<PageBounds>(
      std::make_shared<PagePropertiesNotifier>(std::make_shared<GLHost>()));
  std::shared_ptr<DefaultCameraController> controller_;
  std::unique_ptr<CropTool> tool_;
};

TEST_F(CropToolTest, ATouchNearAGripDragsItsEdges) {
  tool_->Enable(true);
  struct Row {
    const char* name;
    glm::vec2 at;
    input::InputType type;
    int32_t edges;  // -1: no drag
  };
  // At 16 ppi a finger reaches 2.5 pixels, a pen 1.9.
  const Row rows[] = {
      {"finger by the top-left corner", {9.5f, 57.5f}, 2, Top | Left},
      {"pen as far from the corner: the top edge", {9.5f, 57.5f}, 1, Top},
      {"bottom-right corner", {55, 9}, 2, Bottom | Right},
      {"right edge", {57, 32}, 2, Right},
      {"left edge", {7, 30}, 2, Left},
      {"bottom edge", {32, 7}, 2, Bottom},
      {"inside", {32, 32}, 2, 0},
      {"outside, away from the grips", {2, 32}, 2, -1},
  };
  // The first two rows touch the same point, 1.5 off the corner in both directions and so 2.12
  // away: within the finger's 2.5 but outside the pen's 1.9. The pen is still 1.5 from the top
  // edge and gets that instead. No row moves its pointer, so the crop rectangle is the same for
  // all of them.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Send(1, input::TDown | input::InContact, row.at, row.type);
    if (row.edges < 0) {
      EXPECT_EQ(tool_->drag(), nullptr);
    } else {
      ASSERT_NE(tool_->drag(), nullptr);
      EXPECT_EQ(tool_->drag()->edges, row.edges);
    }
    Send(1, input::TUp, row.at, row.type);
    EXPECT_EQ(tool_->drag(), nullptr);
  }
}

TEST_F(CropToolTest, ADraggedEdgeKeepsFortyPixelsAndStaysInsideTheImage) {
  SetBackground(kImage);
  tool_->Enable(true);
  EXPECT_EQ(tool_->outer_bounds(), kImage);
  EXPECT_EQ(page_->crop_rect(), kImage);
  Drag(1, {32, 56}, {32, 10});
  EXPECT_FLOAT_EQ(tool_->crop_rect().Top(), 48);  // bottom 8 + 40
  // Starts on the edge where the previous drag left it, at 48. The 32 units upwards would take it
  // to 80, and the image's top holds it at 64.
  Drag(1, {32, 48}, {32, 80});
  EXPECT_FLOAT_EQ(tool_->crop_rect().Top(), 64);
  // A corner moves both of its edges.
  Drag(1, {56, 8}, {60, 2});
  // The corner moved by 4 and -6: right 56 + 4 = 60, bottom 8 - 6 = 2. Both are within their
  // limits, so nothing is held back.
  EXPECT_EQ(tool_->crop_rect(), rect::FromCorners({8, 2}, {60, 64}));
  // The page itself changes only with the commit.
  EXPECT_EQ(page_->bounds(), kPage);
  tool_->Commit();
  EXPECT_EQ(page_->bounds(), rect::FromCorners({8, 2}, {60, 64}));
}

TEST_F(CropToolTest, MovingTheRectanglePastTheOuterBoundsShrinksIt) {
  SetBackground(kImage);
  tool_->Enable(true);
  Drag(1, {32, 32}, {52, 32});
  // Moved by 20, the rectangle would span 28 to 76. The right edge stops at 64 while the left goes
  // on to 28, and the width drops from 48 to 36.
  EXPECT_EQ(tool_->crop_rect(), rect::FromCorners({28, 8}, {64, 56}));
}

TEST_F(CropToolTest, TheGridFadesInWhileADragIsHeld) {
  tool_->Enable(true);
  Down(1, {32, 32});
  // 0.1 s is short of the 0.25 s fade, so the alpha lies between its two ends; the further 0.3 s
  // carry it past the end.
  Frames(0.1);
  EXPECT_GT(tool_->grid_alpha(), 0.0f);
  EXPECT_LT(tool_->grid_alpha(), CropTool::kGridAlpha);
  Frames(0.3);
  EXPECT_FLOAT_EQ(tool_->grid_alpha(), CropTool::kGridAlpha);
  Up(1, {32, 32});
  Frames(0.4);
  EXPECT_FLOAT_EQ(tool_->grid_alpha(), 0.0f);
  // A touch that starts no drag shows no grid.
  Down(1, {2, 32});
  Frames(0.4);
  EXPECT_FLOAT_EQ(tool_->grid_alpha(), 0.0f);
}

TEST_F(CropToolTest, EnablingShowsTheCroppableAreaAndDisablingThePage) {
  SetBackground(kImage);
  tool_->Enable(true);
  // Longer than the 0.5 s view animation, so the camera has arrived.
  Frames(0.6);
  EXPECT_THAT(view_->VisibleWorldRect(), RectNear(kImage.ScaledAboutCenter(1.05f), 1e-3f));
  tool_->Enable(false);
  // The page's crop is cleared at once; the camera needs frames to follow. Its target is compared
  // through the controller's Clamp, since the view it settles on need not be the page rectangle
  // itself.
  EXPECT_EQ(page_->crop_rect(), rect());
  Frames(0.6);
  EXPECT_THAT(view_->VisibleWorldRect(), RectNear(controller_->Clamp(kPage), 1e-3f));
}

TEST_F(CropToolTest, OuterBoundsWithoutAreaFallBack) {
  quillora::testing::ReportCapture capture;
  // 35 high but 0 wide, so its area is 0: the page serves as the outer bounds and one error is
  // logged.
  SetBackground(rect::FromCorners({5, 5}, {5, 40}));
  tool_->Enable(true);
  EXPECT_EQ(tool_->outer_bounds(), kPage);
  EXPECT_EQ(capture.TakeTexts(), std::vector<std::string>{
                                     "unexpected background image without first instance world "
                                     "coords"});
  tool_->Enable(false);
  // Without page bounds either, the rectangle comes from the camera's view.
  page_->SetBounds(rect(), SourceDetails::FromEngine());
  tool_->Enable(true);
  EXPECT_EQ(tool_->crop_rect(), view_->VisibleWorldRect());
}

TEST_F(CropToolTest, TheOverlayShadesTheOutsideAndDrawsGripsAndGrid) {
  tool_->Enable(true);
  Down(1, {32, 32});
  Frames(0.4);
  // The bars are 0.087 cm thick, about 5.5 pixels at 160 ppi but only half a pixel at 16. The
  // change follows the touch, so it does not affect which grip was hit.
  camera_.set_ppi(160);  // grips a few pixels wide
  Clear();
  tool_->DrawOverlay(camera_, time_);
  const glm::vec4 white(1);
  EXPECT_THAT(Pixel(2, 32), ColorNear(glm::vec4(0, 0, 0, 0.7f), 0.01f));  // shade
  EXPECT_THAT(Pixel(12, 58), ColorNear(white, 0.01f));  // top-left L, along the top
  EXPECT_THAT(Pixel(6, 50), ColorNear(white, 0.01f));   // and down the left
  EXPECT_THAT(Pixel(32, 58), ColorNear(white, 0.01f));  // the top edge's bar
  // Inside the rectangle and off the grid lines nothing is painted, so the cleared pixel remains.
  EXPECT_THAT(Pixel(30, 30), ColorNear(glm::vec4(0), 0.0f));
  EXPECT_THAT(Pixel(24, 30), ColorNear(glm::vec4(0.6f), 0.01f));  // a third of the way
  // On the upper horizontal line, at 56 - 48 / 3 = 40.
  EXPECT_THAT(Pixel(30, 40), ColorNear(glm::vec4(0.6f), 0.01f));
}

}  // namespace
}  // namespace tools
}  // namespace quillora
