/*
 * Checks the outlines and stored colours directly, and the drawn result by reading back pixels.
 * The drawing tests share a fixture that supplies the renderer and camera; one unit of shape size
 * covers one pixel there, so expected pixels follow from position and size. Tests that draw more
 * than once clear the target in between, so that pixels from an earlier drawing cannot satisfy a
 * later check.
 */
#include "engine/geometry/shape/shape.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/rendering/renderers/render_test_fixture.h"

namespace quillora {
namespace {

using testing::ColorNear;

const glm::vec4 kNothing(0, 0, 0, 0);
const glm::vec4 kRed(1, 0, 0, 1);
const glm::vec4 kWhite(1, 1, 1, 1);

TEST(ShapeOutlineTest, ACircleHasFortyPointsAtTheFloatStep) {
  // The height of 99 is there to be ignored: a circle takes its radius from the width alone, here
  // 10 / 2 = 5.
  const std::vector<vertex> circle = ShapeOutline(Shape::kCircle, {1, 2}, {10, 99}, kRed);
  ASSERT_EQ(circle.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    const float a = static_cast<float>(i) * 0.16110732f;
    EXPECT_EQ(circle[i].position, glm::vec2(1, 2) + 5.0f * glm::vec2(std::cos(a), std::sin(a)));
    EXPECT_EQ(circle[i].color, kRed);
  }
  EXPECT_NEAR(circle.back().position.x, circle.front().position.x, 1e-5);
  EXPECT_NEAR(circle.back().position.y, circle.front().position.y, 1e-5);
  EXPECT_EQ(ShapeOutline(Shape::kRectangle, {0, 0}, {4, 2}, kRed).size(), 6u);
  // 2 is neither of the two kinds, and such a kind yields an empty outline instead of a failure.
  EXPECT_TRUE(ShapeOutline(2, {0, 0}, {4, 2}, kRed).empty());
}

TEST(ShapeTest, ColoursAreStoredPremultiplied) {
  Shape shape(Shape::kRectangle);
  shape.SetColor({1, 0, 0, 0.5f});
  EXPECT_EQ(shape.fill_color(), glm::vec4(0.5f, 0, 0, 0.5f));
  shape.SetBorderColors({0, 1, 0, 0.5f}, {0, 0, 1, 0.25f});
  EXPECT_EQ(shape.inner_color(), glm::vec4(0, 0.5f, 0, 0.5f));
  EXPECT_EQ(shape.outer_color(), glm::vec4(0, 0, 0.25f, 0.25f));
}

TEST(ShapeTest, NothingToBuildWithoutPositiveSizes) {
  Shape shape(Shape::kRectangle);
  EXPECT_EQ(shape.GetFillMesh(), nullptr);
  EXPECT_EQ(shape.GetBorderMesh(), nullptr);
  shape.SetSize({10, 4});
  EXPECT_EQ(shape.GetBorderMesh(), nullptr);  // no border size yet
  // One positive component is not enough: a border needs width on both axes.
  shape.SetBorderSize({1, 0});
  EXPECT_EQ(shape.GetBorderMesh(), nullptr);
}

class ShapeDrawTest : public testing::RenderTest {};

TEST_F(ShapeDrawTest, ARectangleWithABorderDrawsARingRoundItsFill) {
  Shape shape(Shape::kRectangle);
  shape.SetSize({10, 4});
  shape.SetBorderSize({1, 1});
  shape.SetBorderColor(kRed);
  shape.SetColor(kWhite);
  shape.SetPosition({32, 32});
  shape.Draw(*renderer_, camera_, 0);
  // Fill: x 27..36, y 30..33; ring: x 26 and 37, y 29 and 34.
  const struct {
    // Pixels are listed in pairs on either side of an edge, so a shift of a single pixel fails.
    // The 10 x 4 fill round (32, 32) covers x from 27 to 37, which makes 36 its last column and 37
    // the first of the ring.
    int x, y;
    glm::vec4 color;
  } kPixels[] = {{27, 30, kWhite}, {36, 33, kWhite}, {32, 32, kWhite}, {26, 32, kRed},
                 {37, 32, kRed},   {32, 29, kRed},   {32, 34, kRed},   {26, 29, kRed},
                 {25, 32, kNothing}, {38, 32, kNothing}, {32, 28, kNothing}, {32, 35, kNothing}};
  for (const auto& p : kPixels) {
    EXPECT_THAT(Pixel(p.x, p.y), ColorNear(p.color, 0.0f)) << p.x << ", " << p.y;
  }
  // Without the fill the ring's inside is a hole.
  Clear();
  shape.SetFillVisible(false);
  shape.Draw(*renderer_, camera_, 0);
  EXPECT_THAT(Pixel(32, 32), ColorNear(kNothing, 0.0f));
  EXPECT_THAT(Pixel(26, 32), ColorNear(kRed, 0.0f));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShapeDrawTest, TwoBorderColoursRunFromOuterToInnerEdge) {
  Shape shape(Shape::kRectangle);
  shape.SetSize({20, 20});
  shape.SetBorderSize({10, 10});
  shape.SetBorderColors({0, 0, 1, 1}, kRed);  // inner blue, outer red
  shape.SetFillVisible(false);
  shape.SetPosition({32, 32});
  shape.Draw(*renderer_, camera_, 0);
  // The outer figure is 20 + 2 * 10 = 40 wide, so the left band runs from x = 12 to 22. Pixels 12
  // and 21 are its first and last columns, and the thresholds leave room for the blend already
  // begun at their centres.
  const glm::vec4 outer = Pixel(12, 32), inner = Pixel(21, 32);
  EXPECT_GT(outer.r, 0.85f);
  EXPECT_GT(inner.b, 0.85f);
  const glm::vec4 middle = Pixel(17, 32);
  EXPECT_GT(middle.r, 0.2f);
  EXPECT_GT(middle.b, 0.2f);
}

TEST_F(ShapeDrawTest, MovingKeepsTheMeshAndMovesTheDrawing) {
  Shape shape(Shape::kCircle);
  shape.SetSize({10, 10});
  shape.SetColor(kRed);
  shape.SetPosition({20, 20});
  shape.Draw(*renderer_, camera_, 0);
  EXPECT_THAT(Pixel(20, 20), ColorNear(kRed, 0.0f));
  const Mesh* mesh = shape.GetFillMesh();
  ASSERT_NE(mesh, nullptr);
  // The vertices are copied because the pointer leads to the shape's own mesh; comparing through
  // it later would compare the mesh with itself.
  const std::vector<vertex> verts = mesh->verts;
  const void* buffers = mesh->vbo.get();
  shape.SetPosition({44, 40});
  Clear();
  shape.Draw(*renderer_, camera_, 0);
  // The same mesh address, the same buffer pointer and unchanged vertex positions together show
  // that the move did not rebuild anything.
  EXPECT_EQ(shape.GetFillMesh(), mesh);
  EXPECT_EQ(mesh->vbo.get(), buffers);
  ASSERT_EQ(mesh->verts.size(), verts.size());
  for (size_t i = 0; i < verts.size(); ++i) EXPECT_EQ(mesh->verts[i].position, verts[i].position);
  // Column 3 of a GLM matrix holds the translation.
  EXPECT_EQ(mesh->object_matrix[3], glm::vec4(44, 40, 0, 1));
  EXPECT_THAT(Pixel(44, 40), ColorNear(kRed, 0.0f));
  EXPECT_THAT(Pixel(20, 20), ColorNear(kNothing, 0.0f));
  shape.SetVisible(false);
  Clear();
  shape.Draw(*renderer_, camera_, 0);
  EXPECT_THAT(Pixel(44, 40), ColorNear(kNothing, 0.0f));
}

TEST_F(ShapeDrawTest, FitToRectCanKeepTheBorderInside) {
  Shape shape(Shape::kRectangle);
  shape.SetBorderColor(kRed);
  shape.SetColor(kWhite);
  // The fill shrinks to (12, 12)-(28, 18) and the ring fills the rest of the rect. Pixel 29 is
  // therefore the last red column and pixel 30 is already outside.
  shape.FitToRect(rect::FromCorners({10, 10}, {30, 20}), {2, 2}, true);
  shape.Draw(*renderer_, camera_, 0);
  EXPECT_THAT(Pixel(10, 10), ColorNear(kRed, 0.0f));
  EXPECT_THAT(Pixel(29, 19), ColorNear(kRed, 0.0f));
  EXPECT_THAT(Pixel(12, 12), ColorNear(kWhite, 0.0f));
  EXPECT_THAT(Pixel(9, 10), ColorNear(kNothing, 0.0f));
  EXPECT_THAT(Pixel(30, 19), ColorNear(kNothing, 0.0f));
}

}  // namespace
}  // namespace quillora
