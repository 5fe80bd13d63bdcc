#include "render/photo/math/vector.h"

#include <cmath>

#include "gtest/gtest.h"

namespace vzd_photo {
namespace math {
namespace {

TEST(VectorTest, NormalizeAndProjectOfZeroGiveZero) {
  const Vector3 n = Normalize({0, 0, 0});
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.z, 0);
  EXPECT_EQ(Length(Project({1, 2, 3}, {0, 0, 0})), 0);
  const Vector3 p = Project({1, 2, 3}, {0, 2, 0});
  EXPECT_EQ(p.y, 2);
  EXPECT_EQ(p.x, 0);
  EXPECT_DOUBLE_EQ(Smoothstep(0, 2, 1), 0.5);
  EXPECT_EQ(Smoothstep(0, 2, 5), 1);
}

TEST(MatrixTest, RotationsAreRightHandedAndComposeOnTheRight) {
  Matrix4 m;
  SetRotationZ(kPi / 2, &m);
  Vector3 p = TransformPoint(m, {1, 0, 0});
  EXPECT_NEAR(p.y, 1, 1e-15);
  EXPECT_NEAR(p.x, 0, 1e-15);
  SetTranslation(5, 0, 0, &m);
  RotateX(kPi / 2, &m);  // rotate first, then translate
  p = TransformPoint(m, {0, 1, 0});
  EXPECT_NEAR(p.x, 5, 1e-15);
  EXPECT_NEAR(p.z, 1, 1e-15);
  RotateY(kPi / 2, &m);
  p = TransformDirection(m, {0, 0, 1});  // y-rotation takes z to x, then x-rotation keeps it
  EXPECT_NEAR(p.x, 1, 1e-15);
}

TEST(MatrixTest, InverseUndoesAndSingularLeavesOutputUntouched) {
  Matrix4 m;
  SetTranslation(1, 2, 3, &m);
  RotateZ(0.3, &m);
  ScaleColumns(2, 3, 4, &m);
  Matrix4 inverse, product;
  ASSERT_TRUE(Invert(m, &inverse));
  Multiply(m, inverse, &product);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], i % 5 == 0 ? 1 : 0, 1e-12) << i;

  Matrix4 singular;
  SetScale(1, 0, 1, &singular);
  Matrix4 out;
  out.m[3] = 42;
  EXPECT_FALSE(Invert(singular, &out));
  EXPECT_EQ(out.m[3], 42);
}

TEST(MatrixTest, PerspectiveLayoutAndDegenerateParameters) {
  Matrix4 p;
  ASSERT_NE(SetPerspective(kPi / 2, 2, 1, 3, &p), nullptr);
  EXPECT_NEAR(p.m[0], 0.5, 1e-15);
  EXPECT_NEAR(p.m[5], 1, 1e-15);
  EXPECT_EQ(p.m[10], -2);
  EXPECT_EQ(p.m[11], -1);
  EXPECT_EQ(p.m[14], -3);
  EXPECT_EQ(p.m[15], 0);
  struct Case {
    double fovy, aspect, near, far;
  } cases[] = {{1, 1, 2, 2}, {1, 0, 1, 2}, {0, 1, 1, 2}};
  for (const Case& c : cases) {
    Matrix4 out;
    out.m[1] = 7;
    EXPECT_EQ(SetPerspective(c.fovy, c.aspect, c.near, c.far, &out), nullptr);
    EXPECT_EQ(out.m[1], 7);
  }
  Matrix4 zero_w;
  zero_w.m[15] = 0;
  EXPECT_EQ(Length(TransformProjected(zero_w, {1, 1, 1, 0})), 0);
}

TEST(BoxTest, AnInvalidBoxBecomesThePoint) {
  Box box;
  EXPECT_FALSE(box.IsValid());
  box.Extend({5, 6, 7});
  EXPECT_EQ(box.min.x, 5);
  EXPECT_EQ(box.max.z, 7);
  box.Extend({-1, 8, 7});
  EXPECT_EQ(box.min.x, -1);
  EXPECT_EQ(box.max.y, 8);
}

// The frustum of an orthographic box -1..1 on every axis.
TEST(FrustumTest, ClassifyBoxCases) {
  const Frustum planes = FrustumPlanes(Matrix4());
  for (const Plane& p : planes) EXPECT_DOUBLE_EQ(Length(p.n), 1);
  struct Case {
    Box box;
    BoxClass expected;
  } cases[] = {
      {{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}, kBoxInside},
      {{{0.5, -0.5, -0.5}, {1.5, 0.5, 0.5}}, kBoxCrossing},   // straddles x = 1
      {{{2, -5, -5}, {3, 5, 5}}, kBoxOutside},                // beyond x = 1, straddles y and z
      {{{-0.5, -3, -0.5}, {0.5, -1.5, 0.5}}, kBoxOutside},   // below y = -1
      {{{-1, -1, -1}, {1, 1, 1}}, kBoxInside},                // touching counts as inside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyBox(c.box, planes), c.expected) << c.box.min.x << " " << c.box.min.y;
  }
}

}  // namespace
}  // namespace math
}  // namespace vzd_photo
