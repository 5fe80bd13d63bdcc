/*
 * Exercises the view transform from its default state through resizing, window setting, zooming,
 * moving, copying and flipping, and reads the result back mainly as the visible world rectangle.
 * Screens and scales are chosen so that the expected values can be worked out by hand. Tests of
 * the engine checks hold a report capture, which counts the failures and keeps their texts. The
 * last test uses windows so large or small that the determinant of the view leaves normal float
 * range.
 */
#include "engine/camera/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::ReportCapture;

// Compares side by side within a tolerance, for views whose matrices round; views with exact
// values are compared with == instead.
void ExpectRectNear(const rect& actual, const rect& expected, float eps = 1e-3f) {
  EXPECT_NEAR(actual.Left(), expected.Left(), eps) << actual.ToString();
  EXPECT_NEAR(actual.Bottom(), expected.Bottom(), eps) << actual.ToString();
  EXPECT_NEAR(actual.Right(), expected.Right(), eps) << actual.ToString();
  EXPECT_NEAR(actual.Top(), expected.Top(), eps) << actual.ToString();
}

TEST(CameraTest, NewCameraShowsAThousandUnitsAtOnePixelEach) {
  const Camera camera;
  // One pixel per unit over 1000 pixels, with the world origin in the middle.
  EXPECT_EQ(camera.VisibleWorldRect(), rect::FromPoints(-500, -500, 500, 500));
  EXPECT_EQ(camera.ScreenPixelsPerWorldUnit(), 1.0f);
  EXPECT_EQ(camera.ConvertPosition({0, 0}, CoordType::ScreenPosition, CoordType::WorldPosition),
            glm::vec2(-500, -500));
  EXPECT_EQ(camera.ScreenDim(), glm::ivec2(1000, 1000));
  EXPECT_EQ(camera.ppi(), 160.0f);
  // World-to-NDC maps the window onto -1..1.
  const glm::vec4 corner = camera.world_to_ndc() * glm::vec4(500, -500, 0, 1);
  // The window's right-bottom corner lands on the right-bottom corner of NDC, which shows that y
  // is not flipped by default.
  EXPECT_EQ(glm::vec2(corner), glm::vec2(1, -1));
}

TEST(CameraTest, ScreenSizeKeepsScaleAndCentre) {
  Camera camera;
  camera.SetScreenDim({2000, 1000});
  // The width grows by 1000 pixels, 500 units on each side, and the height stays as it was.
  EXPECT_EQ(camera.VisibleWorldRect(), rect::FromPoints(-1000, -500, 1000, 500));
  EXPECT_EQ(camera.ScreenPixelsPerWorldUnit(), 1.0f);
  camera.SetScreenDim({640.7f, 480.2f});
  // The whole-pixel size is cut, not rounded: 640.7 gives 640. The view itself keeps the fraction,
  // as the next check shows.
  EXPECT_EQ(camera.ScreenDim(), glm::ivec2(640, 480));
  ExpectRectNear(camera.VisibleWorldRect(), rect::CreateAtPoint({0, 0}, 640.7f, 480.2f));
}

TEST(CameraTest, WorldWindowIsWidenedToTheScreenAspect) {
  ReportCapture capture;
  Camera camera;
  camera.SetScreenDim({1000, 500});
  camera.SetWorldWindow(rect::FromPoints(0, 0, 10, 10));
  // The screen is twice as wide as high, so the 10 units of height need 20 of width, 5 more on
  // each side of the centre.
  ExpectRectNear(camera.VisibleWorldRect(), rect::FromPoints(-5, 0, 15, 10), 1e-4f);
  EXPECT_NEAR(camera.ScreenPixelsPerWorldUnit(), 50, 1e-3);
  camera.SetWorldWindow(rect::FromPoints(0, 0, 40, 2));
  // 40 units of width need 20 of height, so 9 are added above and below the 2 that were asked for.
  ExpectRectNear(camera.VisibleWorldRect(), rect::FromPoints(0, -9, 40, 11), 1e-4f);
  EXPECT_EQ(capture.TakeReports(), 0);

  // The checks report and the call goes on.
  camera.SetWorldWindow(rect::FromPoints(0, 0, 0, 10));
  // Only the width is zero, so exactly one of the checks in SetWorldWindow reports.
  EXPECT_EQ(capture.TakeReports(), 1);
  const auto texts = capture.TakeTexts();
  ASSERT_FALSE(texts.empty());
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the text open.
  EXPECT_EQ(texts[0].rfind("expected window.Width() > 0 in ", 0), 0u) << texts[0];
}

TEST(CameraTest, PhysicalUnits) {
  ReportCapture capture;
  Camera camera;
  // 160 dp per inch over 2.54 cm per inch is 62.99 dp per cm, whatever the screen density.
  EXPECT_NEAR(camera.ConvertDistance(1, CoordType::CentimeterDistance, CoordType::DpDistance),
              62.992126f, 1e-4);
  EXPECT_NEAR(camera.ConvertDistance(1, CoordType::CentimeterDistance, CoordType::ScreenDistance),
              62.99f, 1e-2);
  EXPECT_NEAR(camera.ConvertDistance(62.992126f, CoordType::ScreenDistance,
                                     CoordType::CentimeterDistance),
              1.0f, 1e-5);
  // Dp snaps to whole pixels, at least one, sign kept.
  struct Row {
    float dp;
    float pixels;
  };
  // At 160 ppi one dp is one pixel, so the rows show the snapping alone. Zero becomes 1, and -0.1
  // becomes -1.
  const Row rows[] = {{0.3f, 1}, {-2.6f, -3}, {0, 1}, {2.4f, 2}, {2.6f, 3}, {-0.1f, -1}};
  for (const Row& row : rows) {
    EXPECT_EQ(camera.ConvertDistance(row.dp, CoordType::DpDistance, CoordType::ScreenDistance),
              row.pixels)
        << row.dp;
  }
  // Pixels to dp do not snap.
  EXPECT_NEAR(camera.ConvertDistance(1, CoordType::ScreenDistance, CoordType::DpDistance), 1.0f,
              1e-5);

  // At 2 pixels per unit and 320 ppi one centimetre is 126 pixels, 63 units.
  camera.Scale(2, {0, 0});
  // The density is read at each conversion, so changing it after the zoom needs no recalculation.
  camera.set_ppi(320);
  EXPECT_NEAR(camera.ConvertDistance(1, CoordType::CentimeterDistance, CoordType::WorldDistance),
              62.992126f, 1e-3);
  // 1 dp is 2 pixels at 320 ppi, and 2 pixels are 1 unit at this zoom.
  EXPECT_EQ(camera.ConvertDistance(1, CoordType::DpDistance, CoordType::WorldDistance), 1.0f);
  EXPECT_EQ(capture.TakeReports(), 0);
}

TEST(CameraTest, PositionsAndDistancesDoNotMix) {
  ReportCapture capture;
  const Camera camera;
  // A position asked for as a distance reports once; the result is ignored, since only the report
  // matters here.
  camera.ConvertPosition({1, 1}, CoordType::ScreenPosition, CoordType::WorldDistance);
  EXPECT_EQ(capture.TakeReports(), 1);
  const auto texts = capture.TakeTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(
      texts[0].rfind("expected IsDistCoordType(from_type) == IsDistCoordType(to_type) in ", 0), 0u)
      << texts[0];

  // Both types are the same unknown value, so the input comes back unchanged.
  EXPECT_EQ(camera.TranslateCoords({1, 2, 3, 4}, static_cast<CoordType>(9),
                                   static_cast<CoordType>(9)),
            glm::vec4(1, 2, 3, 4));
  // IsDistCoordType reports on every evaluation with an unknown type, so only a lower bound is
  // tested.
  EXPECT_GE(capture.TakeReports(), 1);
  EXPECT_FALSE(IsDistCoordType(static_cast<CoordType>(6)));
  EXPECT_EQ(capture.TakeReports(), 1);
  EXPECT_TRUE(IsDistCoordType(CoordType::DpDistance));
  EXPECT_FALSE(IsDistCoordType(CoordType::WorldPosition));
}

TEST(CameraTest, ConvertRectConvertsBothCorners) {
  Camera camera;
  camera.Scale(2, {0, 0});
  const rect screen = camera.ConvertRect(rect::FromPoints(-10, -20, 30, 40),
                                         CoordType::WorldPosition, CoordType::ScreenPosition);
  // At 2 pixels per unit with the origin at pixel 500, x = -10 gives 500 - 20 = 480 and y = 40
  // gives 500 + 80 = 580.
  EXPECT_EQ(screen, rect::FromPoints(480, 460, 560, 580));
}

TEST(CameraTest, ScaleAboutAPointAndBack) {
  Camera camera;
  const glm::vec2 p(100, -40);
  // Taken before the zoom, since the fixed point must show at this same pixel afterwards.
  const glm::vec2 screen_p =
      camera.ConvertPosition(p, CoordType::WorldPosition, CoordType::ScreenPosition);
  const rect before = camera.VisibleWorldRect();
  camera.Scale(2, p);
  EXPECT_EQ(camera.ScreenPixelsPerWorldUnit(), 2.0f);
  EXPECT_EQ(camera.ConvertPosition(p, CoordType::WorldPosition, CoordType::ScreenPosition),
            screen_p);
  // Twice the scale on the same screen shows half the width.
  EXPECT_EQ(camera.VisibleWorldRect().Width(), 500);
  camera.Scale(0.5f, p);
  ExpectRectNear(camera.VisibleWorldRect(), before, 1e-3f);
}

TEST(CameraTest, ScaleStopsAtTheMinimumScale) {
  Camera camera;
  const rect before = camera.VisibleWorldRect();
  camera.Scale(Camera::kMinScale, {0, 0});  // would reach 0.00005 exactly
  // The floor itself is refused, because Scale tests with <=; the view stays exactly as it was.
  EXPECT_EQ(camera.VisibleWorldRect(), before);
  camera.Scale(0.001f, {0, 0});
  EXPECT_NEAR(camera.ScreenPixelsPerWorldUnit(), 0.001f, 1e-7);
  EXPECT_TRUE(camera.IsWithinZoomLimits());  // 0.001 > 10 * 0.00005
  camera.Scale(0.4f, {0, 0});
  EXPECT_FALSE(camera.IsWithinZoomLimits());  // 0.0004 is not
  // The scale is now 0.0004, and a further factor of 0.1 would give 0.00004, below 0.00005, so the
  // next call must leave it alone.
  const float scale = camera.ScreenPixelsPerWorldUnit();
  camera.Scale(0.1f, {0, 0});  // 0.00004: below the floor
  EXPECT_EQ(camera.ScreenPixelsPerWorldUnit(), scale);
}

TEST(CameraTest, PrecisionLimitStopsZoomingIn) {
  Camera camera;
  // A window whose left edge is 2^24 pixels from the world origin.
  camera.SetWorldWindow(rect::FromPoints(16777000, 0, 16778000, 1000));
  // At one pixel per unit the right edge, 16778000, is beyond 16777215; a single edge is enough.
  EXPECT_TRUE(camera.ExceedsFloatPrecision());
  EXPECT_FALSE(camera.IsWithinZoomLimits());
  const rect before = camera.VisibleWorldRect();
  camera.Scale(2, before.Center());
  // A refused zoom still recalculates the matrices, and from an unchanged view that gives an equal
  // window.
  EXPECT_EQ(camera.VisibleWorldRect(), before);
  camera.Scale(0.5f, before.Center());  // zooming out is still allowed
  EXPECT_NE(camera.VisibleWorldRect(), before);

  Camera inside;
  inside.SetWorldWindow(rect::FromPoints(16776000, 0, 16777000, 1000));
  // Here the furthest edge is 16777000, 215 pixels inside the limit.
  EXPECT_FALSE(inside.ExceedsFloatPrecision());
  EXPECT_TRUE(inside.IsWithinZoomLimits());
}

TEST(CameraTest, TranslateAndCenterOn) {
  Camera camera;
  camera.Translate({100, 50});
  // Moving the world right and up makes the window show what lies further left and down, so its
  // edges drop by 100 and 50.
  EXPECT_EQ(camera.VisibleWorldRect(), rect::FromPoints(-600, -550, 400, 450));
  camera.CenterOn({7, -3});
  EXPECT_EQ(camera.VisibleWorldRect().Center(), glm::vec2(7, -3));
  EXPECT_EQ(camera.VisibleWorldRect().Width(), 1000);
}

TEST(CameraTest, ScreenCoverageStaysInItsRange) {
  const Camera camera;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One row inside the range, one above it, zero and a negative width at the floor, and NaN, which
  // counts as full coverage.
  const float rows[][2] = {{250, 0.25f}, {5000, 1}, {0, 0.0000001f}, {-3, 0.0000001f}, {nan, 1}};
  for (const auto& row : rows) EXPECT_EQ(camera.ScreenCoverage(row[0]), row[1]) << row[0];
}

TEST(CameraTest, CopiesAreIndependentSnapshots) {
  Camera camera;
  camera.SetScreenDim({800, 600});
  camera.Scale(3, {10, 10});
  // Set to something other than the default 160, so that a copy without the density would fail
  // below.
  camera.set_ppi(240);
  Camera copy;
  copy.CopyFrom(camera);
  EXPECT_EQ(copy.VisibleWorldRect(), camera.VisibleWorldRect());
  EXPECT_EQ(copy.world_to_ndc(), camera.world_to_ndc());
  EXPECT_EQ(copy.screen_to_world(), camera.screen_to_world());
  EXPECT_EQ(copy.ppi(), 240.0f);
  EXPECT_EQ(copy.ScreenDim(), glm::ivec2(800, 600));
  // Moving the source after the copy shows that the two share no state.
  camera.Translate({5, 5});
  EXPECT_NE(copy.VisibleWorldRect(), camera.VisibleWorldRect());
}

TEST(CameraTest, FlipYTurnsOnlyTheNdcOutput) {
  Camera camera;
  const glm::mat4 world_to_screen = camera.world_to_screen();
  // World 250 is halfway from the centre to the edge, so both NDC coordinates are 0.5 here, and y
  // becomes -0.5 after the flip.
  const glm::vec4 before = camera.world_to_ndc() * glm::vec4(250, 250, 0, 1);
  camera.FlipY();
  const glm::vec4 after = camera.world_to_ndc() * glm::vec4(250, 250, 0, 1);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, -before.y);
  EXPECT_EQ(camera.world_to_screen(), world_to_screen);
  EXPECT_EQ(camera.VisibleWorldRect(), rect::FromPoints(-500, -500, 500, 500));
}

// Windows whose pixels per world unit, squared, leave float range: the
// camera's matrices stay invertible, so the visible window is the one set
// (widened to the screen) and a copy shows the same window.
TEST(CameraTest, WindowsOfExtremeScaleKeepAFiniteInverse) {
  struct Case {
    const char* name;
    glm::vec2 screen;
    rect window;
  };
  // On 1024 pixels, 1e22 units give a scale near 1e-19, whose square is just below the smallest
  // normal float. At 1e30 the square is zero, and for the 1e-30 window it overflows.
  const Case cases[] = {
      {"1e22 x 1 on 1024 x 1", {1024, 1}, rect::FromPoints(0, 0, 1e22f, 1)},
      {"1e30 x 1 on 1024 x 1", {1024, 1}, rect::FromPoints(0, 0, 1e30f, 1)},
      {"1 x 1e24 on 1 x 1024", {1, 1024}, rect::FromPoints(0, 0, 1, 1e24f)},
      {"-1e37..1e37 on 1024 x 1", {1024, 1}, rect::FromPoints(-1e37f, 0, 1e37f, 1)},
      {"1e-30 square on 1024 x 1024", {1024, 1024}, rect::FromPoints(0, 0, 1e-30f, 1e-30f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Camera camera;
    camera.SetScreenDim(c.screen);
    camera.SetWorldWindow(c.window);
    const rect shown = camera.VisibleWorldRect();
    for (const float v : {shown.Left(), shown.Bottom(), shown.Right(), shown.Top()}) {
      // An assertion that stops the test, because the comparisons below mean nothing with an
      // infinite or NaN edge.
      ASSERT_TRUE(std::isfinite(v)) << shown.ToString();
    }
    EXPECT_TRUE(shown.Contains(c.window.Center())) << shown.ToString();
    // In these cases the longer side is the one that SetWorldWindow leaves alone, so it must come
    // back as it was set. The tolerance is relative, since neighbouring floats near 1e30 are far
    // apart.
    const float wide = std::max(c.window.Width(), c.window.Height());
    EXPECT_NEAR(std::max(shown.Width(), shown.Height()), wide, wide * 1e-5f);
    Camera copy;
    copy.CopyFrom(camera);
    // Exact equality holds because the copy takes over the inverse itself instead of computing it
    // again.
    EXPECT_EQ(copy.VisibleWorldRect(), shown);
  }
}

}  // namespace
}  // namespace quillora
