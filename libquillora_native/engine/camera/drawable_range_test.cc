#include "engine/camera/drawable_range.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillora {
namespace {

TEST(DrawableRangeTest, FiniteResolvableRectsWithinTheRange) {
  constexpr float kMax = kMaxDrawableCoordinate;
  // Checked for an image unless the case names a view.
  struct Case {
    const char* name;
    float xlow, ylow, xhigh, yhigh;
    bool drawable;
    float view = kImageViewPx;
  };
  const float large = 4096;
  const Case cases[] = {
      {"no page", 0, 0, 0, 0, true},
      {"a page", 0, 0, 1000, 800, true},
      {"thin", 0, 0, 1000, 1e-20f, true},
      {"tiny at the origin", 0, 0, 1e-3f, 1e-3f, true},
      {"smallest side", 0, 0, kMinDrawableExtent, kMinDrawableExtent, true},
      {"below the smallest side", 0, 0, kMinDrawableExtent / 2, kMinDrawableExtent / 2, false},
      {"the whole range", -kMax, -kMax, kMax, kMax, true},
      {"a point at the edge", kMax, 0, kMax, 0, true},
      {"past the edge", 0, 0, kMax * 1.001f, 1, false},
      {"1e22 x 1", 0, 0, 1e22f, 1, false},
      {"1 x 1e24", 0, 0, 1, 1e24f, false},
      {"1e23 wide at 1e30", 1e30f, 0, 1e30f + 1e23f, 1, false},
      {"infinite", 0, 0, INFINITY, 1, false},
      {"NaN", 0, 0, NAN, 1, false},
      {"ill-ordered", 10, 0, 0, 10, false},
      // 4096 pixels across 1000 units: 4.1 pixels per unit, so 2^24 - 1
      // pixels out is just short of 4096000 units out.
      {"resolved at its offset", 4094000, 0, 4095000, 1, true, large},
      {"unresolved at its offset", 4097000, 0, 4098000, 1, false, large},
      {"an image of the unresolved", 4097000, 0, 4098000, 1, true},
      // The reported export of a 200 x 100 stroke at 1e6: drawn at 4096
      // pixels as at the origin.
      {"the 1e6 export's bounds at 4096 pixels", 1000095.75f, 1000035.75f, 1000303.5f,
       1000144.625f, false, large},
      {"the 1e6 export's bounds as an image", 1000095.75f, 1000035.75f, 1000303.5f, 1000144.625f,
       true},
      // A side of one unit at 2^24 - 1 is the last that spans a float step.
      {"a float step at 2^24 - 1", 16777214, 0, 16777215, 1, true},
      {"a float step at 2^24", 16777215, 0, 16777216, 1, false},
      {"at -(2^24 - 1)", -16777215, -1, -16777214, 0, true},
      {"at -2^24", -16777216, -1, -16777215, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rect r;
    r.smaller = {c.xlow, c.ylow};
    r.larger = {c.xhigh, c.yhigh};
    EXPECT_EQ(IsDrawableWorldRect(r, c.view), c.drawable);
  }
}

// A camera rect is checked for the pixels of its screen: a view of fewer
// pixels resolves farther out.
TEST(DrawableRangeTest, FewerViewPixelsResolveFartherOut) {
  const rect far_out = rect::FromPoints(1e9f, 0, 1e9f + 1000, 1000);
  EXPECT_FALSE(IsDrawableWorldRect(far_out, 4096));
  EXPECT_FALSE(IsDrawableWorldRect(far_out, 100));
  EXPECT_TRUE(IsDrawableWorldRect(far_out, 16));
  EXPECT_TRUE(IsDrawableWorldRect(far_out, kImageViewPx));
}

}  // namespace
}  // namespace quillora
