#include "render/photo/overlay/route_arrow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vzd_photo {
namespace overlay {
namespace {

constexpr double kPi = 3.141592653589793;

std::vector<float> Shape(float angle, std::vector<uint8_t>* indices = nullptr) {
  RouteArrow arrow;
  arrow.SetTurnAngle(angle);
  arrow.BuildShape();
  if (indices != nullptr) *indices = arrow.indices();
  return arrow.vertices();
}

TEST(RouteArrowTest, StraightArrowHasTheFixedShapeAndClosesOnVertexSix) {
  std::vector<uint8_t> indices;
  const std::vector<float> v = Shape(0, &indices);
  ASSERT_EQ(v.size(), 31u * 3);
  ASSERT_EQ(indices.size(), 102u);
  const std::vector<uint8_t> head(indices.begin(), indices.begin() + 12);
  EXPECT_EQ(head, (std::vector<uint8_t>{0, 4, 1, 1, 4, 3, 1, 2, 3, 0, 5, 1}));
  EXPECT_EQ(std::vector<uint8_t>(indices.end() - 6, indices.end()),
            (std::vector<uint8_t>{29, 30, 21, 1, 2, 6}));
  // Straight: vertex 6 is (0.2, 0), the tip (0.1, 0.9), the barbs at ±0.2 of it.
  EXPECT_FLOAT_EQ(v[6 * 3], 0.2f);
  EXPECT_FLOAT_EQ(v[6 * 3 + 1], 0.0f);
  EXPECT_FLOAT_EQ(v[9 * 3], 0.1f);
  EXPECT_FLOAT_EQ(v[9 * 3 + 1], 0.9f);
  EXPECT_FLOAT_EQ(v[11 * 3], 0.3f);
  EXPECT_FLOAT_EQ(v[21 * 3], -0.1f);
  for (int i : {0, 1, 10, 11, 21}) EXPECT_EQ(v[i * 3 + 2], i == 0 ? 0.0f : 1.0f) << i;
  // Arc vertices lie 0.03 from their barb.
  for (int i = 12; i <= 20; ++i) {
    EXPECT_NEAR(std::hypot(v[i * 3] - v[33], v[i * 3 + 1] - v[34]), 0.03, 1e-6) << i;
  }
}

TEST(RouteArrowTest, NegativeAngleMirrorsAndWrapsIntoMinusPiToPi) {
  const std::vector<float> left = Shape(static_cast<float>(kPi / 3));
  const std::vector<float> right = Shape(static_cast<float>(-kPi / 3));
  ASSERT_EQ(left.size(), right.size());
  ASSERT_GT(left.size(), 31u * 3);  // bend vertices
  for (size_t i = 0; i < left.size(); i += 3) {
    EXPECT_EQ(right[i], -left[i]);
    EXPECT_EQ(right[i + 1], left[i + 1]);
  }
  // 3π/2 is −π/2: it bends the other way from +π/2.
  const std::vector<float> wrapped = Shape(static_cast<float>(3 * kPi / 2));
  const std::vector<float> minus = Shape(static_cast<float>(-kPi / 2));
  const std::vector<float> plus = Shape(static_cast<float>(kPi / 2));
  ASSERT_EQ(wrapped.size(), minus.size());
  for (size_t i = 0; i < wrapped.size(); ++i) EXPECT_NEAR(wrapped[i], minus[i], 1e-6) << i;
  EXPECT_LT(plus[9 * 3], 0);  // the tip of +π/2 lies left
  EXPECT_GT(minus[9 * 3], 0);
  // An angle that is not a number draws the straight arrow.
  EXPECT_EQ(Shape(std::nanf("")), Shape(0));
}

}  // namespace
}  // namespace overlay
}  // namespace vzd_photo
