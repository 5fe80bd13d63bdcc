/*
 * Checks the packed shaders by rendering to a 64 by 64 target and comparing pixels with a CPU
 * model of the same shape. The model unpacks the mesh's vertices, moves them to world space and
 * classifies each pixel centre against the triangles; pixels too close to an edge are left out, as
 * rounding could decide them either way. Running the model on the source mesh too shows whether
 * quantisation moved the outline. Further tests read single pixels to check the colour arithmetic
 * and the eraser's choice between background colour and image.
 */
#include "engine/rendering/shaders/packed_shaders.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/mesh/gl/vbo.h"
#include "engine/public/types/testing/vector_client_bitmap.h"
#include "engine/rendering/renderers/render_test_fixture.h"
#include "engine/scene/types/rect_functions.h"

namespace quillora {
namespace {

using testing::ColorNear;
using testing::VectorClientBitmap;


// An irregular fan of four triangles across the screen.
Mesh Fan(glm::vec4 color) {
  Mesh m;
  // Point 0 is the hub and the other five run round it. The outline stays open between points 5
  // and 1, so five rim points give four triangles.
  const glm::vec2 points[] = {{30.5f, 30.1f}, {5.3f, 7.9f},   {58.1f, 3.2f},
                              {61.6f, 49.3f}, {40.7f, 60.4f}, {2.2f, 44.6f}};
  for (glm::vec2 p : points) {
    m.verts.emplace_back(p);
    m.verts.back().color = color;
  }
  m.idx = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
  return m;
}

// The cross product of a to b and a to p: positive when p is left of the line, and in size the
// distance from it times the length of ab. With a (0, 0), b (2, 0) and p (0, 1) it is 2, a
// distance of 1.
float Edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

enum class Coverage { kOut, kIn, kEdge };

// Whether the pixel centre lies inside one of the world triangles; kEdge
// when it is too close to an edge to call.
std::vector<Coverage> Predict(const std::vector<glm::vec2>& world, const std::vector<uint16_t>& idx) {
  std::vector<Coverage> out(64 * 64, Coverage::kOut);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // GL samples at pixel centres, hence the 0.5. World units are taken as pixels, so the
      // prediction holds only while the camera maps one to one.
      const glm::vec2 p(x + 0.5f, y + 0.5f);
      for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const glm::vec2 a = world[idx[t]], b = world[idx[t + 1]], c = world[idx[t + 2]];
        // Flips all three edge values for a clockwise triangle, so that inside means non-negative
        // for either winding.
        const float sign = Edge(a, b, c) < 0 ? -1.0f : 1.0f;
        const float e[3] = {sign * Edge(a, b, p), sign * Edge(b, c, p), sign * Edge(c, a, p)};
        const float lengths[3] = {glm::length(b - a), glm::length(c - b), glm::length(a - c)};
        bool inside = true, near = false;
        for (int i = 0; i < 3; ++i) {
          // The value divided by the edge's length is a distance, so this marks centres within
          // 0.01 pixel of the line. The line is endless, so pixels beyond the edge's ends can be
          // marked as well.
          if (std::abs(e[i]) < 1e-2f * lengths[i]) near = true;
          if (e[i] < 0) inside = false;
        }
        Coverage& cell = out[y * 64 + x];
        // An edge mark overrides an earlier hit, and a later hit cannot replace it, since only
        // kOut turns into kIn. Edges shared by two fan triangles are thus left out too.
        if (near) cell = Coverage::kEdge;
        else if (inside && cell == Coverage::kOut) cell = Coverage::kIn;
      }
    }
  }
  return out;
}

// The object matrix takes unpacked coordinates back to world space, so the rounding done by
// packing is kept in the result.
std::vector<glm::vec2> UnpackedWorld(const OptimizedMesh& m) {
  std::vector<glm::vec2> world;
  for (uint32_t i = 0; i < m.verts.size(); ++i) {
    vertex v;
    m.verts.UnpackVertex(i, &v);
    world.push_back(TransformPoint(m.object_matrix, v.position));
  }
  return world;
}

class PackedShadersTest : public testing::RenderTest {
 protected:
  // Draws `packed` and checks each pixel: `color` where the CPU unpack
  // predicts coverage, nothing elsewhere. Returns how many predicted pixels
  // differ from the prediction of the unquantised mesh.
  int ExpectCoverage(OptimizedMesh* packed, const Mesh& source, glm::vec4 color);
};

int PackedShadersTest::ExpectCoverage(OptimizedMesh* packed, const Mesh& source,
                                      glm::vec4 color) {
  // The draw expects a mesh with vertices to have its buffers already.
  packed->GenVBO(GL_STATIC_DRAW);
  renderer_->Draw(camera_, *packed, 0);
  std::vector<glm::vec2> original;
  for (const vertex& v : source.verts) original.push_back(v.position);
  const std::vector<Coverage> predicted = Predict(UnpackedWorld(*packed), packed->idx);
  const std::vector<Coverage> unquantised = Predict(original, source.idx);
  const std::vector<glm::vec4> pixels = Pixels();
  int checked = 0, moved = 0;
  for (int i = 0; i < 64 * 64; ++i) {
    if (predicted[i] == Coverage::kEdge) continue;
    ++checked;
    const glm::vec4 want = predicted[i] == Coverage::kIn ? color : glm::vec4(0);
    EXPECT_THAT(pixels[i], ColorNear(want, 1.5f / 255)) << "pixel " << i % 64 << ", " << i / 64;
    // Counts only pixels where both predictions are certain, so doubt at an edge is not mistaken
    // for a shift.
    if (unquantised[i] != Coverage::kEdge && unquantised[i] != predicted[i]) ++moved;
  }
  // Of 4096 pixels more than 3500 must be certain; otherwise a prediction full of kEdge would pass
  // without testing anything.
  EXPECT_GT(checked, 3500);
  return moved;
}

// Bounds much larger than the screen, so that one quantisation step is more
// than a pixel and the packed shape differs visibly from the source.
const rect kCoarseBounds = rect::FromCorners({-1300, -1300}, {1500, 1500});

TEST_F(PackedShadersTest, X12Y12CoversWhatTheCpuUnpackPredicts) {
  const Mesh fan = Fan({1, 0, 0, 1});
  OptimizedMesh packed(SingleColorShader, fan, kCoarseBounds);
  ASSERT_EQ(packed.verts.GetFormat(), VertFormat::x12y12);
  // A count above zero shows that the draw follows the quantised vertices, not the source shape.
  EXPECT_GT(ExpectCoverage(&packed, fan, {1, 0, 0, 1}), 0);
}

TEST_F(PackedShadersTest, X11A7R6Y11G7B6CoversAndColoursAsTheCpuUnpackPredicts) {
  const Mesh fan = Fan({1, 0.5f, 0.25f, 1});
  OptimizedMesh packed(ColoredVertShader, fan, kCoarseBounds);
  ASSERT_EQ(packed.verts.GetFormat(), VertFormat::x11a7r6y11g7b6);
  vertex v;
  packed.verts.UnpackVertex(0, &v);
  // The fan's vertices share one colour, so vertex 0 stands for the whole shape.
  EXPECT_GT(ExpectCoverage(&packed, fan, v.color), 0);
  // Green 0.5 times 127 is 63.5, stored as 64; blue 0.25 times 63 is 15.75, stored as 16.
  EXPECT_EQ(v.color, glm::vec4(1, 64.0f / 127, 16.0f / 63, 1));
}

TEST_F(PackedShadersTest, X32Y32CoversTheSourceShape) {
  const Mesh fan = Fan({0, 0, 1, 1});
  OptimizedMesh packed(SingleColorShader, fan, kCoarseBounds);
  // The constructor picks x12y12 for this shader type, so the vertices are packed again by hand,
  // and the object matrix must become the inverse of the new packing.
  const glm::mat4 p = PackedVertList::PackingTransform(kCoarseBounds, VertFormat::x32y32);
  packed.verts = PackedVertList::PackVerts(fan.verts, p, VertFormat::x32y32);
  packed.object_matrix = glm::inverse(p);
  EXPECT_EQ(ExpectCoverage(&packed, fan, {0, 0, 1, 1}), 0);
}

TEST_F(PackedShadersTest, UncompressedDrawsTheTextureTimesOpacity) {
  Mesh fan = Fan({1, 1, 1, 0.5f});
  fan.texture = std::make_unique<TextureInfo>("green");
  OptimizedMesh packed(TexturedVertShader, fan, kCoarseBounds);
  ASSERT_EQ(packed.verts.GetFormat(), VertFormat::uncompressed);
  // Not loaded yet: nothing drawn, the URI requested.
  packed.GenVBO(GL_STATIC_DRAW);
  renderer_->Draw(camera_, packed, 0);
  EXPECT_THAT(Pixel(30, 30), ColorNear(glm::vec4(0), 0.0f));
  // Set before EndFrame, since the expectation must exist when the request goes out.
  EXPECT_CALL(*platform_, RequestImage("green"));
  frames_->EndFrame();
  resources_->texture_manager->AddImage("green", VectorClientBitmap::Rgba(1, 1, {0x00ff00ffu}),
                                        TextureParams());
  // Opaque green times opacity 0.5 scales alpha along with the colour, giving (0, 0.5, 0, 0.5).
  // The one-texel image keeps texture coordinates from affecting the result.
  EXPECT_EQ(ExpectCoverage(&packed, fan, {0, 0.5f, 0, 0.5f}), 0);
}

Mesh Square(glm::vec4 color) {
  Mesh m;
  m.GenRect(rect::FromCorners({8, 8}, {24, 24}), color);
  return m;
}

TEST_F(PackedShadersTest, SolidColourTimesMultiplierPlusOffsetClamped) {
  const struct {
    glm::vec4 color, multiplier, offset, drawn;
  } cases[] = {
      {{1, 0, 0, 1}, {1, 1, 1, 0.5f}, {0, 0, 0, 0}, {1, 0, 0, 0.5f}},
      {{1, 0.5f, 0, 1}, {1, 1, 1, 1}, {0.75f, 0.25f, 0, 0}, {1, 0.75f, 0, 1}},
      {{0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {-1, 0, 0, 0}, {0, 0.5f, 0.5f, 1}},
  };
  for (const auto& c : cases) {
    // Wipes the previous case's square, so it cannot show through or stand in for a missing draw.
    Clear();
    OptimizedMesh packed(SingleColorShader, Square(c.color));
    packed.color_multiplier = c.multiplier;
    packed.color_offset = c.offset;
    packed.GenVBO(GL_STATIC_DRAW);
    renderer_->Draw(camera_, packed, 0);
    EXPECT_THAT(Pixel(16, 16), ColorNear(c.drawn, 1.0f / 255));
    // The square ends at x 24, so the pixel centre at 24.5 is just outside.
    EXPECT_THAT(Pixel(24, 16), ColorNear(glm::vec4(0), 0.0f));
  }
}

TEST_F(PackedShadersTest, EraserStrokeShowsTheBackground) {
  OptimizedMesh packed(EraseShader, Square({1, 0, 0, 1}));
  packed.GenVBO(GL_STATIC_DRAW);
  // Shares resources_, so its answers follow the background state set below; renderer_ does the
  // drawing.
  PackedVertShader shaders;
  shaders.Load(resources_);
  EXPECT_FALSE(shaders.UsesBackgroundTexture(packed));
  renderer_->Draw(camera_, packed, 0);
  EXPECT_THAT(Pixel(16, 16), ColorNear(glm::vec4(0.98f, 0.98f, 0.98f, 1), 1.0f / 255));
  // The image is set before its pixels arrive, which gives the state where a background is held
  // but has no texture.
  resources_->background_state->SetImage(*resources_->texture_manager, TextureInfo("paper"),
                                         rect::FromCorners({0, 0}, {64, 64}));
  // Loading: still the colour, through the untextured program.
  EXPECT_FALSE(shaders.UsesBackgroundTexture(packed));
  resources_->texture_manager->AddImage(
      "paper", VectorClientBitmap::Rgba(2, 2, {0xff0000ffu, 0x00ff00ffu, 0x0000ffffu, 0xffff00ffu}),
      TextureParams(1));
  EXPECT_TRUE(shaders.UsesBackgroundTexture(packed));
  // Both x12y12 programs read 4-byte vertices, so this confirms the format rather than the choice
  // between them.
  EXPECT_EQ(shaders.GetShader(packed).attribute_set().stride(), 4u);
  Clear();
  renderer_->Draw(camera_, packed, 0);
  // World 8..24 lies in the image's lower-left quarter: its bottom row
  // (blue) and left column.
  EXPECT_THAT(Pixel(16, 16), ColorNear(glm::vec4(0, 0, 1, 1), 0.0f));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace quillora
