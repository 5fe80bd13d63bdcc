/*
 * Tests AttributePath by adding a few samples and comparing lookups with values worked out by
 * hand. Samples of type 3 take the stylus branch, types 1 and 2 the one that keeps a single entry.
 * Several lookups on one path depend on their order, because each can move the search forward.
 */
#include "engine/brushes/attribute_path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillora {
namespace {

input::InputData Sample(input::InputType type, glm::vec2 world, float pressure = 0,
                        float tilt = 0, float orientation = 0) {
  input::InputData d;
  d.type = type;
  d.worldPos = world;
  d.pressure = pressure;
  d.tilt = tilt;
  d.orientation = orientation;
  return d;
}

TEST(AttributePathTest, EmptyAndSinglePointPaths) {
  AttributePath path;
  EXPECT_EQ(path.Lookup({1, 1}), InputAttributes(-1, 0, 0));
  path.Add(Sample(3, {0, 0}, 0.4f, 0.2f, 1));
  EXPECT_EQ(path.Lookup({5, 5}), InputAttributes(0.4f, 0.2f, 1));
  path.Clear();
  EXPECT_EQ(path.Lookup({5, 5}), InputAttributes(-1, 0, 0));
}

TEST(AttributePathTest, StylusAttributesAreInterpolatedAlongTheNearestSegment) {
  AttributePath path;
  path.Add(Sample(3, {0, 0}, 0.2f, 0.0f, 1.0f));
  path.Add(Sample(3, {10, 0}, 0.6f, 1.0f, 2.0f));
  path.Add(Sample(3, {10, 10}, 1.0f, 0.0f, 2.0f));
  // Nearest to the first segment, a quarter of the way along: pressure 0.2 + 0.4 * 0.25 = 0.3.
  const InputAttributes a = path.Lookup({2.5f, 1});
  EXPECT_NEAR(a.x, 0.3f, 1e-6);
  EXPECT_NEAR(a.y, 0.25f, 1e-6);
  EXPECT_NEAR(a.z, 1.25f, 1e-6);
  // Halfway up the second segment, and the search now stays there.
  const InputAttributes b = path.Lookup({11, 5});
  EXPECT_NEAR(b.x, 0.8f, 1e-6);
  EXPECT_NEAR(b.y, 0.5f, 1e-6);
  // The search never returns to an earlier segment.
  const InputAttributes c = path.Lookup({2.5f, 0});
  // The point lies on the first segment, but is clamped to the start of the second, where the
  // pressure is 0.6.
  EXPECT_NEAR(c.x, 0.6f, 1e-6);
}

TEST(AttributePathTest, OrientationInterpolatesThroughTwoPi) {
  AttributePath path;
  path.Add(Sample(3, {0, 0}, 0, 0, 6.2f));
  path.Add(Sample(3, {10, 0}, 0, 0, 0.1f));
  const float half = path.Lookup({5, 0}).z;
  EXPECT_NEAR(half, (6.2 + (0.1 + 2 * M_PI)) / 2 - 2 * M_PI, 1e-5);
  // A fifth of the way is about 6.237, still below 2 pi, so nothing is subtracted.
  EXPECT_NEAR(path.Lookup({2, 0}).z, 6.2 + 0.2 * (0.1 + 2 * M_PI - 6.2), 1e-5);
  // The reverse direction raises the starting angle instead of the end; the midpoint must be the
  // same.
  AttributePath back;
  back.Add(Sample(3, {0, 0}, 0, 0, 0.1f));
  back.Add(Sample(3, {10, 0}, 0, 0, 6.2f));
  EXPECT_NEAR(back.Lookup({5, 0}).z, half, 1e-5);
}

TEST(AttributePathTest, OtherInputGetsTheDirectionOfItsFirstMovementTurnedARightAngle) {
  AttributePath path;
  path.Add(Sample(1, {1, 1}, 0.9f));
  // An equal position has no heading, so the path keeps waiting for a different one.
  path.Add(Sample(1, {1, 1}, 0.9f));  // no movement yet
  EXPECT_TRUE(path.points().empty());
  path.Add(Sample(1, {1, 4}, 0.9f));  // moving up
  path.Add(Sample(1, {7, 9}, 0.9f));  // later movement is not recorded
  ASSERT_EQ(path.points().size(), 1u);
  // A path of one entry gives it for any position, near or far.
  for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(50, -3)}) {
    const InputAttributes a = path.Lookup(p);
    EXPECT_EQ(a.x, -1);
    EXPECT_EQ(a.y, 0);
    EXPECT_NEAR(a.z, 0, 1e-6);  // up turned by -pi/2: along +x
  }
  AttributePath left;
  left.Add(Sample(2, {0, 0}));
  left.Add(Sample(2, {-3, 0}));
  // Moving left has heading pi; less the right angle, pi/2 remains.
  EXPECT_NEAR(left.Lookup({0, 0}).z, M_PI / 2, 1e-6);
}

}  // namespace
}  // namespace quillora
