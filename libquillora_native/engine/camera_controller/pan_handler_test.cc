#include "engine/camera_controller/pan_handler.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/camera_controller/testing/view_fixture.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::RectNear;

// Pan handler and camera controller on one dispatch, as the engine has them.
class PanHandlerTest : public testing::ViewTest {
 protected:
  std::shared_ptr<DefaultPanHandler> pan_ =
      std::make_shared<DefaultPanHandler>(dispatch_, camera_, flags_, controller_);
  const rect start_ = rect::FromCorners({0, 0}, {1000, 1000});
};

TEST_F(PanHandlerTest, PinchingOutAndLiftingSnapsBackToThePaddedPage) {
  // Fingers closing from 600 to 150 pixels apart zoom out by four.
  Pinch(600, 150);
  EXPECT_THAT(camera_->VisibleWorldRect(),
              RectNear(rect::FromCorners({-1500, -1500}, {2500, 2500}), 0.5f));
  ASSERT_TRUE(controller_->IsAnimating());
  Frame(10.0);
  Frame(10.4);
  EXPECT_THAT(camera_->VisibleWorldRect(),
              RectNear(rect::FromCorners({-50, -50}, {1050, 1050}), 1e-3f));
}

TEST_F(PanHandlerTest, TwoFingersPanAndZoomAboutTheirCentre) {
  page_->SetBounds(rect(), SourceDetails::FromEngine());
  Pinch(200, 400, false);
  // Twice the scale, the centre point kept.
  EXPECT_THAT(camera_->VisibleWorldRect(), RectNear(rect::FromCorners({250, 250}, {750, 750}), 0.05f));
  // Both fingers 100 pixels right: the content follows them.
  Send(1, input::InContact, {400, 500});
  Send(2, input::InContact, {800, 500});
  EXPECT_THAT(camera_->VisibleWorldRect(), RectNear(rect::FromCorners({200, 250}, {700, 750}), 0.05f));
}

TEST_F(PanHandlerTest, CancellingAZoomRestoresTheViewOfTheFirstTouch) {
  Pinch(200, 500, false);
  EXPECT_NE(camera_->VisibleWorldRect(), start_);
  dispatch_->DispatchPending(*camera_);
  EXPECT_EQ(camera_->VisibleWorldRect(), start_);
}

TEST_F(PanHandlerTest, OneFingerPansOnlyWhenAllowed) {
  page_->SetBounds(rect(), SourceDetails::FromEngine());
  struct Case {
    const char* name;
    bool one_finger;
    uint32_t extra_flags;
    input::InputType type;
    bool pen_mode;
    bool pans;
  };
  const Case cases[] = {
      {"plain finger", false, 0, input::kTouchInputType, false, false},
      {"one-finger pan on", true, 0, input::kTouchInputType, false, true},
      {"right button", false, input::Right, 1, false, true},
      {"finger in pen mode", false, 0, input::kTouchInputType, true, true},
      {"mouse in pen mode", false, 0, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera_->SetWorldWindow(start_);
    pan_->SetOneFingerPanEnabled(c.one_finger);
    flags_->SetFlag(settings::Flag::PenMode, c.pen_mode);
    Send(1, input::TDown | input::InContact | c.extra_flags, {500, 500}, 0.02, c.type);
    Send(1, input::InContact | c.extra_flags, {600, 450}, 0.02, c.type);
    const rect view = camera_->VisibleWorldRect();
    Send(1, input::TUp | c.extra_flags, {600, 450}, 0.02, c.type);
    EXPECT_EQ(view, c.pans ? rect::FromCorners({-100, 50}, {900, 1050}) : start_);
  }
}

TEST_F(PanHandlerTest, WheelStepsZoomAboutThePointer) {
  page_->SetBounds(rect(), SourceDetails::FromEngine());
  const glm::vec2 pointer(200, 700);
  for (const uint32_t wheel : {input::WheelDown, input::WheelUp}) {
    SCOPED_TRACE(wheel);
    camera_->SetWorldWindow(start_);
    Send(9, wheel, pointer, 0.02, 1, 100);
    const float expected_width = wheel == input::WheelDown ? 1000 / 0.95f : 1000 * 0.95f;
    EXPECT_NEAR(camera_->VisibleWorldRect().Width(), expected_width, 0.01f);
    const glm::vec2 kept =
        camera_->ConvertPosition(pointer, CoordType::WorldPosition, CoordType::ScreenPosition);
    EXPECT_NEAR(kept.x, pointer.x, 1e-3f);
    EXPECT_NEAR(kept.y, pointer.y, 1e-3f);
  }
  // With a page the result is clamped: a big zoom out ends at the padded page.
  page_->SetBounds(start_, SourceDetails::FromEngine());
  camera_->SetWorldWindow(start_);
  Send(9, input::WheelDown, pointer, 0.02, 1, 1500);
  EXPECT_THAT(camera_->VisibleWorldRect(), RectNear(rect::FromCorners({-50, -50}, {1050, 1050}), 1e-3f));
}

// Past float precision the wheel keeps its samples from the handlers below.
TEST_F(PanHandlerTest, WheelStepsAreCapturedOnlyWhenTheViewIsImprecise) {
  page_->SetBounds(rect(), SourceDetails::FromEngine());
  struct Probe : input::InputHandler {
    explicit Probe(std::shared_ptr<input::InputDispatch> dispatch) : input::InputHandler(0) {
      RegisterForInput(std::move(dispatch));
    }
    int32_t OnInput(input::InputData&, const Camera&) override {
      ++seen;
      return input::Pass;
    }
    int seen = 0;
  } probe(dispatch_);
  Send(9, input::WheelUp, {200, 700}, 0.02, 1, 100);
  EXPECT_EQ(probe.seen, 1);
  camera_->SetWorldWindow(rect::FromCorners({2e7f, 2e7f}, {2e7f + 1000, 2e7f + 1000}));
  ASSERT_FALSE(camera_->IsWithinZoomLimits());
  Send(9, input::WheelDown, {200, 700}, 0.02, 1, 100);
  EXPECT_EQ(probe.seen, 1);
}

TEST_F(PanHandlerTest, WheelStepsWithoutAUsableFactorAreIgnored) {
  page_->SetBounds(rect(), SourceDetails::FromEngine());
  testing::ReportCapture capture;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double aux : {2000.0, -2000.0, 5000.0, inf, nan}) {
    SCOPED_TRACE(aux);
    for (const uint32_t wheel : {input::WheelDown, input::WheelUp}) {
      Send(9, wheel, {200, 700}, 0.02, 1, aux);
      EXPECT_EQ(camera_->VisibleWorldRect(), start_);
    }
  }
  EXPECT_EQ(capture.TakeTexts().size(), 10u);
  EXPECT_EQ(capture.TakeReports(), 0);
}

// A gesture whose step would leave the view non-finite, empty or beyond float
// precision stops at the last usable view; the next ordinary step moves it
// again. Each refused step logs one line.
TEST_F(PanHandlerTest, AStepToAnUnusableViewStopsAtTheLastUsableOne) {
  page_->SetBounds(rect(), SourceDetails::FromEngine());
  struct Case {
    const char* name;
    float second_x;  // where the second finger lands
    float far_x;     // where it then goes
  };
  const Case cases[] = {
      {"pan from one point to 1e12", 500, 1e12f},
      {"pan from one point to 1e30", 500, 1e30f},
      {"zoom from 40 apart to 1e9", 540, 1e9f},
      {"zoom from 40 apart to 1e30", 540, 1e30f},
      {"zoom from 40 apart to 3e38", 540, 3e38f},
  };
  testing::ReportCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera_->SetWorldWindow(start_);
    const glm::mat4 view = camera_->world_to_screen();
    Send(1, input::TDown | input::InContact, {500, 500});
    Send(2, input::TDown | input::InContact, {c.second_x, 500});
    capture.TakeTexts();
    Send(2, input::InContact, {c.far_x, 500});
    EXPECT_EQ(camera_->world_to_screen(), view);
    // A step the detector could not measure (lengths beyond float) is none.
    EXPECT_LE(capture.TakeTexts().size(), 1u);
    // The far finger lifts; the other one goes on panning the kept view.
    Send(2, input::TUp, {c.far_x, 500});
    Send(1, input::InContact, {500, 520});
    EXPECT_EQ(camera_->VisibleWorldRect(), rect::FromCorners({0, -20}, {1000, 980}));
    Send(1, input::TUp, {500, 520});
  }
  // The wheel about a pointer far off the screen.
  camera_->SetWorldWindow(start_);
  const glm::mat4 view = camera_->world_to_screen();
  Send(9, input::WheelDown, {1e30f, 500}, 0.02, 1, 100);
  EXPECT_EQ(camera_->world_to_screen(), view);
  EXPECT_EQ(capture.TakeReports(), 0);
}

// From a view that is already beyond float precision (one the host set), a
// gesture may move back towards the origin, not farther out.
TEST_F(PanHandlerTest, FromAnImpreciseViewAGestureMayOnlyComeBack) {
  page_->SetBounds(rect(), SourceDetails::FromEngine());
  testing::ReportCapture capture;
  pan_->SetOneFingerPanEnabled(true);
  camera_->SetWorldWindow(rect::FromCorners({2e7f, 0}, {2e7f + 1000, 1000}));
  ASSERT_FALSE(camera_->IsWithinZoomLimits());
  const rect far = camera_->VisibleWorldRect();
  Send(1, input::TDown | input::InContact, {500, 500});
  Send(1, input::InContact, {400, 500});  // the view moves right: farther
  EXPECT_EQ(camera_->VisibleWorldRect(), far);
  Send(1, input::InContact, {600, 500});  // left: back
  EXPECT_LT(camera_->VisibleWorldRect().Left(), far.Left());
  Send(1, input::TUp, {600, 500});
  EXPECT_EQ(capture.TakeTexts().size(), 1u);
  EXPECT_EQ(capture.TakeReports(), 0);
}

TEST_F(PanHandlerTest, WithoutPanZoomEnabledNothingMovesTheCamera) {
  page_->SetBounds(rect(), SourceDetails::FromEngine());
  flags_->SetFlag(settings::Flag::PanZoomEnabled, false);
  pan_->SetOneFingerPanEnabled(true);
  Pinch(200, 500);
  Send(9, input::WheelDown, {200, 700}, 0.02, 1, 100);
  Send(3, input::TDown | input::InContact, {500, 500});
  Send(3, input::InContact, {700, 500});
  Send(3, input::TUp, {700, 500});
  EXPECT_EQ(camera_->VisibleWorldRect(), start_);
  // Switched on again, the same gesture pans.
  flags_->SetFlag(settings::Flag::PanZoomEnabled, true);
  Send(3, input::TDown | input::InContact, {500, 500});
  Send(3, input::InContact, {700, 500});
  EXPECT_THAT(camera_->VisibleWorldRect(), RectNear(rect::FromCorners({-200, 0}, {800, 1000}), 1e-3f));
}

}  // namespace
}  // namespace quillora
