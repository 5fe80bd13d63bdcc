#include "engine/camera_controller/camera_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/camera_controller/testing/view_fixture.h"
#include "engine/camera_controller/usable_view.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::RectNear;

class CameraControllerTest : public testing::ViewTest {
 protected:
  // Shows `view`, then lifts a finger there, which may start a snap back.
  void LiftAt(const rect& view) {
    camera_->SetWorldWindow(view);
    Send(1, input::TDown | input::InContact, {500, 500});
    Send(1, input::TUp, {500, 500});
  }
  // The camera after the snap back has run to its end.
  rect SettledView() {
    const double t0 = 10;
    for (int i = 0; i <= 8; ++i) Frame(t0 + 0.05 * i);
    return camera_->VisibleWorldRect();
  }
};

TEST_F(CameraControllerTest, ZoomingOutTooFarSnapsBackToThePaddedPageIn04Seconds) {
  LiftAt(rect::FromCorners({-1000, -1000}, {2000, 2000}));
  ASSERT_TRUE(controller_->IsAnimating());
  const rect padded = rect::FromCorners({-50, -50}, {1050, 1050});
  Frame(10.0);
  EXPECT_THAT(camera_->VisibleWorldRect(), RectNear(rect::FromCorners({-1000, -1000}, {2000, 2000}), 1e-3f));
  Frame(10.2);
  const rect halfway = camera_->VisibleWorldRect();
  EXPECT_THAT(halfway, RectNear(rect::FromCorners({-525, -525}, {1525, 1525}), 0.5f));
  Frame(10.39);
  EXPECT_TRUE(controller_->IsAnimating());
  Frame(10.4);
  EXPECT_FALSE(controller_->IsAnimating());
  EXPECT_THAT(camera_->VisibleWorldRect(), RectNear(padded, 1e-3f));
}

TEST_F(CameraControllerTest, SnapBackTargets) {
  struct Case {
    const char* name;
    rect page;
    rect view;
    rect expected;
  };
  const Case cases[] = {
      // A tenth of the page width, about the same centre.
      {"zoomed in too far", rect::FromCorners({0, 0}, {1000, 1000}),
       rect::FromCorners({480, 480}, {520, 520}), rect::FromCorners({450, 450}, {550, 550})},
      // The narrow page ends centred across the screen.
      {"narrow page is centred", rect::FromCorners({0, 0}, {500, 2000}),
       rect::FromCorners({100, 0}, {1100, 1000}), rect::FromCorners({-250, 0}, {750, 1000})},
      // No more than the padding may be left uncovered at an edge.
      {"off the page to the right", rect::FromCorners({0, 0}, {2000, 2000}),
       rect::FromCorners({1500, 500}, {2500, 1500}), rect::FromCorners({1100, 500}, {2100, 1500})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_->SetBounds(c.page, SourceDetails::FromEngine());
    LiftAt(c.view);
    EXPECT_TRUE(controller_->IsAnimating());
    EXPECT_THAT(SettledView(), RectNear(c.expected, 0.05f));
  }
}

TEST_F(CameraControllerTest, AViewOfPageContentOnlyStaysAndUnboundedPagesNeverSnap) {
  const rect inside = rect::FromCorners({200, 200}, {400, 400});
  LiftAt(inside);
  EXPECT_FALSE(controller_->IsAnimating());
  EXPECT_EQ(camera_->VisibleWorldRect(), inside);

  page_->SetBounds(rect(), SourceDetails::FromEngine());
  const rect far = rect::FromCorners({5000, 5000}, {9000, 9000});
  LiftAt(far);
  EXPECT_FALSE(controller_->IsAnimating());
  const rect shown = camera_->VisibleWorldRect();
  controller_->SetCameraPosition(rect::FromCorners({0, 0}, {10, 10}));
  EXPECT_EQ(camera_->VisibleWorldRect(), shown);
}

// A page is taken for one pixel, so the screen may show it beyond the float
// precision of its pixels. The camera then moves only into views the camera
// command takes: for a page whose view is not one, it keeps its view, with one
// line for the page, and neither a snap back nor an animation goes there. A
// page within reach is shown as it always was: the view of Clamp.
TEST_F(CameraControllerTest, TheCameraMovesOntoAPageOnlyIntoUsableViews) {
  struct Case {
    const char* name;
    rect page;
    bool shown;
  };
  // At one pixel per unit for the 1000 x 1000 pages, at 1000 for the 1 x 1.
  const Case cases[] = {
      {"1000 x 1000 at 1e9", rect::FromCorners({1e9f, 0}, {1e9f + 1000, 1000}), false},
      {"1 x 1 at 2^24 - 2", rect::FromCorners({16777214, 0}, {16777215, 1}), false},
      {"1000 x 1000, 5215 pixels short of the limit",
       rect::FromCorners({16771000, 0}, {16772000, 1000}), true},
      {"1 x 1, 215 pixels short of the limit", rect::FromCorners({16776, 0}, {16777, 1}), true},
  };
  const rect origin = rect::FromCorners({0, 0}, {1000, 1000});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_->SetBounds(c.page, SourceDetails::FromEngine());
    camera_->SetWorldWindow(origin);
    Camera expected;
    expected.CopyFrom(*camera_);
    if (c.shown) expected.SetWorldWindow(controller_->Clamp(c.page));
    testing::ReportCapture capture;
    controller_->SetCameraPosition(c.page);
    EXPECT_EQ(camera_->world_to_screen(), expected.world_to_screen());
    EXPECT_TRUE(IsUsableView(*camera_)) << camera_->VisibleWorldRect().ToString();
    const std::vector<std::string> lines = capture.TakeTexts();
    ASSERT_EQ(lines.size(), c.shown ? 0u : 1u);
    if (!c.shown) {
      EXPECT_THAT(lines[0], ::testing::HasSubstr("beyond the drawable world range"));
    }
    // From a view of the origin, a lift snaps back to a page within reach.
    LiftAt(origin);
    EXPECT_EQ(controller_->IsAnimating(), c.shown);
    const rect settled = SettledView();
    EXPECT_TRUE(IsUsableView(*camera_)) << settled.ToString();
    if (!c.shown) {
      EXPECT_EQ(settled, origin);
    }
    controller_->AnimateTo(c.page, 1.0);
    EXPECT_EQ(controller_->IsAnimating(), c.shown);
    EXPECT_EQ(capture.TakeTexts().size(), 0u);
    EXPECT_EQ(capture.TakeReports(), 0);
  }
}

// A refused SetCameraPosition or AnimateTo changes nothing: an animation that
// runs goes on to its own target, an idle camera keeps its view, and the call
// logs its line. A position that is no window is refused with an error at
// every call; one whose view is not usable (a page beyond the drawable range,
// as the engine hands it over) with the one warning for the page.
TEST_F(CameraControllerTest, ARefusedMoveLeavesTheCameraAndItsAnimationAlone) {
  enum class Call { kSetCameraPosition, kAnimateTo };
  struct Case {
    const char* name;
    Call call;
    bool animating;
    bool far_page;  // else the position is no window
    int priority;
    const char* line;
  };
  constexpr int kWarning = testing::ReportCapture::kWarning;
  constexpr int kError = testing::ReportCapture::kError;
  const char* const kBeyond = "beyond the drawable world range";
  const Case cases[] = {
      {"position, far page, animating", Call::kSetCameraPosition, true, true, kWarning, kBeyond},
      {"position, far page, idle", Call::kSetCameraPosition, false, true, kWarning, kBeyond},
      {"position, no window, animating", Call::kSetCameraPosition, true, false, kError,
       "ignoring camera position"},
      {"position, no window, idle", Call::kSetCameraPosition, false, false, kError,
       "ignoring camera position"},
      {"animation, far page, animating", Call::kAnimateTo, true, true, kWarning, kBeyond},
      {"animation, far page, idle", Call::kAnimateTo, false, true, kWarning, kBeyond},
      {"animation, no window, animating", Call::kAnimateTo, true, false, kError,
       "ignoring camera animation to"},
      {"animation, no window, idle", Call::kAnimateTo, false, false, kError,
       "ignoring camera animation to"},
  };
  const rect page = rect::FromCorners({0, 0}, {1000, 1000});
  const rect far_page = rect::FromCorners({1e9f, 0}, {1e9f + 1000, 1000});
  const rect no_window = rect::FromCorners({std::numeric_limits<float>::quiet_NaN(), 0}, {10, 10});
  const rect animation_target = rect::FromCorners({100, 100}, {300, 300});
  double t = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh controller, so that the far page has not been logged yet.
    controller_ = std::make_shared<DefaultCameraController>(camera_, page_, frame_state_,
                                                            dispatch_, animations_);
    page_->SetBounds(page, SourceDetails::FromEngine());
    camera_->SetWorldWindow(page);
    rect expected = page;
    if (c.animating) {
      controller_->AnimateTo(animation_target, 1.0);
      Frame(t);
      Frame(t + 0.5);
      ASSERT_TRUE(controller_->IsAnimating());
      expected = animation_target;
    }
    const rect requested = c.far_page ? far_page : no_window;
    if (c.far_page) page_->SetBounds(far_page, SourceDetails::FromEngine());

    testing::ReportCapture capture;
    if (c.call == Call::kSetCameraPosition) {
      controller_->SetCameraPosition(requested);
    } else {
      controller_->AnimateTo(requested, 1.0);
    }
    EXPECT_EQ(controller_->IsAnimating(), c.animating);
    const std::vector<testing::ReportCapture::Line> lines = capture.TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, c.priority);
    EXPECT_THAT(lines[0].text, ::testing::HasSubstr(c.line));
    EXPECT_EQ(capture.TakeReports(), 0);

    // Past the end of the animation, had it gone on.
    Frame(t + 1.0);
    Frame(t + 2.0);
    EXPECT_FALSE(controller_->IsAnimating());
    EXPECT_THAT(camera_->VisibleWorldRect(), RectNear(expected, 1e-3f));
    t += 10;
  }
}

TEST_F(CameraControllerTest, ATopMarginLetsThePageRestBelowIt) {
  controller_->SetMargins(100, 0, 0, 0);
  LiftAt(rect::FromCorners({-1000, -1000}, {2000, 2000}));
  SettledView();
  const rect on_screen =
      camera_->ConvertRect(page_->bounds(), CoordType::WorldPosition, CoordType::ScreenPosition);
  // The padded page fills the 900 pixels below the margin, centred there.
  EXPECT_LT(on_screen.Top(), 900.0f);
  EXPECT_NEAR(on_screen.Center().y, 450.0f, 0.5f);
  EXPECT_NEAR(on_screen.Height(), 900.0f / 1.1f, 0.5f);
}

TEST_F(CameraControllerTest, MarginsCountAsAtMostFourTenthsAndNeverNegative) {
  const rect wide = rect::FromCorners({-3000, -3000}, {4000, 4000});
  controller_->SetMargins(400, 0, 0, 0);
  const rect at_limit = controller_->Clamp(wide);
  controller_->SetMargins(700, 0, 0, 0);
  EXPECT_EQ(controller_->Clamp(wide), at_limit);
  controller_->SetMargins(0, 0, 0, 0);
  const rect none = controller_->Clamp(wide);
  EXPECT_GT(at_limit.Height(), none.Height() * 1.5f);
  controller_->SetMargins(-50, -50, -50, -50);
  EXPECT_THAT(controller_->Clamp(wide), RectNear(none, 1e-3f));
}

TEST_F(CameraControllerTest, ANewTouchStopsTheSnapBackWhereItIs) {
  LiftAt(rect::FromCorners({-1000, -1000}, {2000, 2000}));
  Frame(10.0);
  Frame(10.1);
  const rect stopped = camera_->VisibleWorldRect();
  Send(1, input::TDown | input::InContact, {500, 500});
  EXPECT_FALSE(controller_->IsAnimating());
  Frame(10.3);
  EXPECT_EQ(camera_->VisibleWorldRect(), stopped);
}

TEST_F(CameraControllerTest, HostPositionsAreClampedAndAnimated) {
  controller_->SetCameraPosition(rect::FromCorners({-5000, -5000}, {5000, 5000}));
  EXPECT_THAT(camera_->VisibleWorldRect(), RectNear(rect::FromCorners({-50, -50}, {1050, 1050}), 1e-3f));

  controller_->AnimateTo(rect::FromCorners({100, 100}, {300, 300}), 1.0);
  Frame(20.0);
  Frame(21.0);
  EXPECT_THAT(camera_->VisibleWorldRect(), RectNear(rect::FromCorners({100, 100}, {300, 300}), 1e-3f));

  // A degenerate or non-finite rect is refused with an error.
  testing::ReportCapture capture;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  controller_->SetCameraPosition(rect::FromCorners({nan, 0}, {10, 10}));
  controller_->SetCameraPosition(rect::FromCorners({5, 5}, {5, 10}));
  EXPECT_EQ(capture.TakeTexts().size(), 2u);
  EXPECT_EQ(capture.TakeReports(), 0);
  EXPECT_THAT(camera_->VisibleWorldRect(), RectNear(rect::FromCorners({100, 100}, {300, 300}), 1e-3f));
}

}  // namespace
}  // namespace quillora
