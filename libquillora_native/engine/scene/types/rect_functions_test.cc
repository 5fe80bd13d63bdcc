#include "engine/scene/types/rect_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace quillora {
namespace {

constexpr float kEps = 1e-5f;

void ExpectNear(glm::vec2 actual, glm::vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, kEps);
  EXPECT_NEAR(actual.y, expected.y, kEps);
}

TEST(RectFunctionsTest, TransformRectBoundsTheTransformedCorners) {
  const rect r = rect::FromPoints(-1, -1, 1, 1);
  const glm::mat4 rotation =
      glm::rotate(glm::mat4(1.0f), static_cast<float>(M_PI / 4), glm::vec3(0, 0, 1));
  const rect rotated = TransformRect(r, rotation);
  const float h = std::sqrt(2.0f);
  ExpectNear(rotated.larger, {h, h});
  ExpectNear(rotated.smaller, {-h, -h});

  // A mirror swaps the corners; the result is still ordered.
  const rect mirrored =
      TransformRect(rect::FromPoints(1, 2, 3, 5), glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)));
  EXPECT_EQ(mirrored, rect::FromPoints(-3, 2, -1, 5));

  // The z column does not move points (they are taken with z = 0).
  glm::mat4 with_z(1.0f);
  with_z[2][0] = 100.0f;
  EXPECT_EQ(TransformRect(r, with_z), r);
}

TEST(RectFunctionsTest, TransformPointsMovesTheListOut) {
  std::vector<glm::vec2> points = {{0, 0}, {1, 2}};
  const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 5));
  const std::vector<glm::vec2> out = TransformPoints(&points, m);
  EXPECT_EQ(out, (std::vector<glm::vec2>{{10, 20}, {11, 22}}));
  EXPECT_TRUE(points.empty());
}

TEST(RectFunctionsTest, RectToRectTransformCarriesOneOntoTheOther) {
  const rect from = rect::FromPoints(0, 0, 2, 1);
  const rect to = rect::FromPoints(10, 10, 14, 13);
  const glm::mat4 plain = RectToRectTransform(from, to);
  ExpectNear(TransformPoint(plain, from.LeftBottom()), to.LeftBottom());
  ExpectNear(TransformPoint(plain, from.RightTop()), to.RightTop());
  EXPECT_EQ(TransformRect(from, plain), to);

  const glm::mat4 flipped = RectToRectTransform(from, to, true);
  // The top edge lands on the bottom edge.
  ExpectNear(TransformPoint(flipped, from.LeftTop()), to.LeftBottom());
  ExpectNear(TransformPoint(flipped, from.RightTop()), to.RightBottom());
  ExpectNear(TransformPoint(flipped, from.LeftBottom()), to.LeftTop());
  EXPECT_EQ(TransformRect(from, flipped), to);

  // From a rect without height: an infinite scale, no trap.
  const glm::mat4 degenerate = RectToRectTransform(rect::FromPoints(0, 0, 1, 0), to);
  EXPECT_TRUE(std::isinf(degenerate[1][1]));
}

TEST(RectFunctionsTest, LerpDoesNotReorder) {
  const rect a = rect::FromPoints(0, 0, 2, 2);
  rect b;
  b.larger = {-4, -4};  // ill-ordered on purpose
  b.smaller = {6, 6};
  EXPECT_EQ(Lerp(a, b, 0), a);
  EXPECT_EQ(Lerp(a, b, 1), b);
  const rect half = Lerp(a, b, 0.5f);
  EXPECT_EQ(half.larger, glm::vec2(-1, -1));
  EXPECT_EQ(half.smaller, glm::vec2(3, 3));
}

TEST(RectFunctionsTest, MessageForm) {
  proto::Rect message;
  util::WriteToProto(&message, rect::FromPoints(1, 2, 3, 4));
  EXPECT_TRUE(message.has_xlow() && message.has_ylow() && message.has_xhigh() &&
              message.has_yhigh());
  EXPECT_EQ(message.xlow(), 1);
  EXPECT_EQ(message.ylow(), 2);
  EXPECT_EQ(message.xhigh(), 3);
  EXPECT_EQ(message.yhigh(), 4);
  rect read;
  EXPECT_TRUE(util::ReadFromProto(message, &read));
  EXPECT_EQ(read, rect::FromPoints(1, 2, 3, 4));

  // Ill-ordered: false, and the values stay as the message has them.
  message.set_xlow(5);
  EXPECT_FALSE(util::ReadFromProto(message, &read));
  EXPECT_EQ(read.Left(), 5);
  EXPECT_EQ(read.Right(), 3);
  EXPECT_EQ(read.Bottom(), 2);
  EXPECT_EQ(read.Top(), 4);

  // Absent fields read 0: an empty message is the zero rect, well ordered.
  EXPECT_TRUE(util::ReadFromProto(proto::Rect(), &read));
  EXPECT_EQ(read, rect());
}

}  // namespace
}  // namespace quillora
