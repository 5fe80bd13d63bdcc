/*
 * Pins down the arithmetic of rects and margins with small worked figures. Most checks go through
 * ExpectStored, which compares the stored corners themselves, so a result with its corners swapped
 * fails even where its width and height would agree. Inputs are mainly whole numbers and binary
 * fractions, which lets the tests compare floats exactly instead of within a tolerance.
 */
#include "engine/scene/types/rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillora {
namespace {

// The four stored values, larger corner first.
void ExpectStored(const rect& r, float x1, float y1, float x3, float y4) {
  EXPECT_EQ(r.larger.x, x1);
  EXPECT_EQ(r.larger.y, y1);
  EXPECT_EQ(r.smaller.x, x3);
  EXPECT_EQ(r.smaller.y, y4);
}

TEST(RectTest, ConstructionOrdersTheCorners) {
  ExpectStored(rect(), 0, 0, 0, 0);
  const rect r = rect::FromPoints(3, 4, 1, 2);
  ExpectStored(r, 3, 4, 1, 2);
  EXPECT_EQ(r.ToString(), "(cx:2.00, cy:3.00), (w:2.00, h:2.00)");
  // A left-top and a right-bottom corner: each axis is ordered separately, so the larger corner
  // (3, 4) is neither of the points passed in.
  ExpectStored(rect::FromPoints(1, 4, 3, 2), 3, 4, 1, 2);
  ExpectStored(rect::FromCorners({5, -1}, {-5, 1}), 5, 1, -5, -1);
  ExpectStored(rect::CreateAtPoint({10, 20}, 4, 2), 12, 21, 8, 19);
  ExpectStored(rect::CreateAtPoint({10, 20}, {-4, -2}), 12, 21, 8, 19);
}

TEST(RectTest, Accessors) {
  const rect r = rect::FromPoints(1, 2, 4, 8);
  EXPECT_EQ(r.Left(), 1);
  EXPECT_EQ(r.Right(), 4);
  EXPECT_EQ(r.Bottom(), 2);
  EXPECT_EQ(r.Top(), 8);
  EXPECT_EQ(r.LeftTop(), glm::vec2(1, 8));
  EXPECT_EQ(r.RightBottom(), glm::vec2(4, 2));
  EXPECT_EQ(r.LeftSide(), rect::Side({1, 2}, {1, 8}));
  EXPECT_EQ(r.TopSide(), rect::Side({1, 8}, {4, 8}));
  EXPECT_EQ(r.RightSide(), rect::Side({4, 2}, {4, 8}));
  EXPECT_EQ(r.BottomSide(), rect::Side({1, 2}, {4, 2}));
  EXPECT_EQ(r.Center(), glm::vec2(2.5f, 5));
  EXPECT_EQ(r.Dim(), glm::vec2(3, 6));
  EXPECT_EQ(r.Area(), 18);
  EXPECT_EQ(r.AspectRatio(), 0.5f);
  EXPECT_TRUE(r.IsWellOrdered());
  // A height of 0 makes this 1 / 0, which is infinity in float arithmetic.
  EXPECT_TRUE(std::isinf(rect::FromPoints(0, 0, 1, 0).AspectRatio()));
}

TEST(RectTest, MovesKeepTheSize) {
  const rect r = rect::FromPoints(1, 2, 4, 8);
  ExpectStored(r.Translate({1, -1}), 5, 7, 2, 1);
  // The old centre is (2.5, 5) and the half sizes are 1.5 and 3, which become the corners about
  // the origin.
  ExpectStored(r.SetCenter({0, 0}), 1.5f, 3, -1.5f, -3);
  ExpectStored(r.MoveLeftTo(10), 13, 8, 10, 2);
  ExpectStored(r.MoveRightTo(10), 10, 8, 7, 2);
  // The height of 6 is kept, so putting the top at 0 takes the bottom to -6.
  ExpectStored(r.MoveTopTo(0), 4, 0, 1, -6);
  ExpectStored(r.MoveBottomTo(0), 4, 6, 1, 0);
}

TEST(RectTest, InsetScaleAndJoin) {
  const rect r = rect::FromPoints(0, 0, 4, 2);
  ExpectStored(r.Inset({1, 0.5f}), 3, 1.5f, 1, 0.5f);
  ExpectStored(r.Inset({-1, -1}), 5, 3, -1, -1);
  // Too much inset leaves it ill-ordered, with sizes still not negative.
  const rect over = r.Inset({3, 0});
  // Left goes to 0 + 3 = 3 and right to 4 - 3 = 1: the edges have passed each other, and Width
  // takes |1 - 3| = 2.
  ExpectStored(over, 1, 2, 3, 0);
  EXPECT_FALSE(over.IsWellOrdered());
  EXPECT_EQ(over.Width(), 2);
  EXPECT_EQ(over.Height(), 2);

  // The centre (2, 1) stays while the half sizes 2 and 1 become 1 and 0.5.
  ExpectStored(r.ScaledAboutCenter(0.5f), 3, 1.5f, 1, 0.5f);
  ExpectStored(r.ScaledAboutCenter(2), 6, 3, -2, -1);
  // The corner (4, 2) turns into (-8, -4) and so becomes the smaller one. The origin corner may
  // become -0, which compares equal to 0.
  ExpectStored(r * -2, 0, 0, -8, -4);  // re-ordered

  ExpectStored(r.Join(rect::FromPoints(-1, 1, 1, 5)), 4, 5, -1, 0);
  EXPECT_EQ(r.Join(glm::vec2(1, 1)), r);
  // Each axis moves only the edge that the point lies beyond: x = 5 pushes the right edge out, y =
  // -1 the bottom one.
  ExpectStored(r.Join(glm::vec2(5, -1)), 5, 2, 0, -1);
}

TEST(RectTest, IntersectCollapsesOntoTheGap) {
  const rect a = rect::FromPoints(0, 0, 1, 1);
  const rect disjoint = rect::FromPoints(3, 0, 4, 1);
  // In x the gap runs from 1 to 3, so both edges land on 2; in y the full overlap 0 to 1 stays.
  ExpectStored(a.Intersect(disjoint), 2, 1, 2, 0);
  EXPECT_TRUE(a.Intersect(disjoint).IsWellOrdered());
  EXPECT_FALSE(a.Intersects(disjoint));
  ExpectStored(a.Intersect(rect::FromPoints(0.5f, 0.5f, 2, 2)), 1, 1, 0.5f, 0.5f);
  EXPECT_TRUE(a.Intersects(rect::FromPoints(0.5f, 0.5f, 2, 2)));
  // Sharing an edge or a corner is no intersection.
  EXPECT_FALSE(a.Intersects(rect::FromPoints(1, 0, 2, 1)));
  EXPECT_FALSE(a.Intersects(rect::FromPoints(1, 1, 2, 2)));
  // Both axes apart.
  ExpectStored(a.Intersect(rect::FromPoints(3, 5, 4, 6)), 2, 3, 2, 3);
}

TEST(RectTest, ContainsIncludesTheEdges) {
  const rect r = rect::FromPoints(0, 0, 2, 2);
  EXPECT_TRUE(r.Contains(r));
  EXPECT_TRUE(r.Contains(rect::FromPoints(0, 0, 1, 2)));
  EXPECT_FALSE(r.Contains(rect::FromPoints(0, 0, 2.5f, 1)));
  EXPECT_FALSE(r.Contains(rect::FromPoints(-0.1f, 0, 1, 1)));
  EXPECT_TRUE(r.Contains(glm::vec2(2, 0)));
  EXPECT_TRUE(r.Contains(glm::vec2(1, 1)));
  EXPECT_FALSE(r.Contains(glm::vec2(2.01f, 1)));
  EXPECT_FALSE(r.Contains(glm::vec2(1, -0.01f)));
}

TEST(RectTest, ExpansionsHoldTheRect) {
  struct Row {
    rect r;
    float aspect;
    float width, height;
  };
  // A rect too narrow for the ratio gets wider and one too flat gets taller: 1 x 1 at ratio 2
  // becomes 2 x 1, while 4 x 1 becomes 4 x 2. The last row already has its ratio and must not
  // change.
  const Row rows[] = {
      {rect::FromPoints(0, 0, 1, 1), 2, 2, 1},
      {rect::FromPoints(0, 0, 4, 1), 2, 4, 2},
      {rect::FromPoints(0, 0, 1, 4), 0.5f, 2, 4},
      {rect::FromPoints(0, 0, 2, 1), 2, 2, 1},
  };
  for (const Row& row : rows) {
    const rect e = row.r.ExpandedToAspectRatio(row.aspect);
    EXPECT_EQ(e.Width(), row.width) << row.r.ToString();
    EXPECT_EQ(e.Height(), row.height) << row.r.ToString();
    EXPECT_EQ(e.Center(), row.r.Center());
    EXPECT_TRUE(e.Contains(row.r));
  }
  const rect small = rect::FromPoints(0, 0, 1, 3);
  // Width 1 grows to 2 about x = 0.5, giving -0.5 to 1.5. Height 3 already exceeds the minimum of
  // 2 and is kept.
  ExpectStored(small.ExpandedToMinSize({2, 2}), 1.5f, 3, -0.5f, 0);
  EXPECT_EQ(small.ExpandedToMinSize({0, 0}), small);
}

TEST(RectTest, OrderingWithNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  rect r;
  r.larger.x = nan;
  EXPECT_FALSE(r.IsWellOrdered());
  // NaN is unequal to itself, so a rect holding one differs even from its own copy.
  EXPECT_NE(r, r);
}

TEST(MarginsTest, FractionsClampAndTheirInverse) {
  EXPECT_TRUE(Margins().IsZero());
  EXPECT_FALSE((Margins{0, 0, 0, 1}).IsZero());

  const Margins pixels{10, 20, 30, 40};
  // Top and bottom are divided by the height 100, left and right by the width 200: 30 / 200 =
  // 0.15.
  const Margins f = pixels.ToFractions(200, 100);
  EXPECT_EQ(f.top, 0.1f);
  EXPECT_EQ(f.bottom, 0.2f);
  EXPECT_EQ(f.left, 0.15f);
  EXPECT_EQ(f.right, 0.2f);

  const Margins clamped = Margins{-1, 0.5f, 2, 0.25f}.Clamp(1);
  EXPECT_EQ(clamped.top, 0);
  EXPECT_EQ(clamped.bottom, 0.5f);
  EXPECT_EQ(clamped.left, 1);
  EXPECT_EQ(clamped.right, 0.25f);

  const Margins quarter{0.25f, 0.25f, 0.25f, 0.25f};
  const rect r = rect::FromPoints(0, 0, 8, 4);
  const rect inner = ApplyMargins(quarter, r);
  // A quarter of 8 comes off left and right, a quarter of 4 off top and bottom.
  ExpectStored(inner, 6, 3, 2, 1);
  // The inner rect is 4 x 2, yet the fractions refer to the 8 x 4 outer size, so adding a quarter
  // of the inner size would not restore r.
  EXPECT_EQ(RemoveMargins(quarter, inner), r);
  // Top and bottom together take the whole height, so no finite outer rect could leave a height of
  // 4.
  const rect unbounded = RemoveMargins(Margins{0.5f, 0.5f, 0, 0}, r);
  EXPECT_TRUE(std::isinf(unbounded.Top()));
}

}  // namespace
}  // namespace quillora
