/*
 * Checks how meshes are packed, unpacked, copied, appended and built as rectangles, on triangles
 * small enough to work out by hand. Packed positions are read with UnpackVertex and, where the
 * world matters, carried on by object_matrix, so quantisation and matrix are tested together.
 * Exact comparisons stand where the numbers are exact in floats or rounded by the format; the
 * others allow for the size of one packed step.
 */
#include "engine/geometry/mesh/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

// Unpacks vertex i and applies the mesh's own matrix, so the result differs from the source point
// by the quantisation and float rounding alone.
glm::vec2 World(const OptimizedMesh& m, uint32_t i) {
  vertex v;
  m.verts.UnpackVertex(i, &v);
  return TransformPoint(m.object_matrix, v.position);
}

// The object matrix stays the identity, so the points are world positions until a test sets
// another matrix.
Mesh Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec4 color = {1, 0, 0, 1}) {
  Mesh m;
  for (glm::vec2 p : {a, b, c}) {
    m.verts.emplace_back(p);
    m.verts.back().color = color;
  }
  m.idx = {0, 1, 2};
  return m;
}

TEST(OptimizedMeshTest, BoundsCornersComeBackThroughTheObjectMatrix) {
  Mesh mesh = Triangle({-10, 20}, {30, 20}, {30, 100});
  // The bounds run from (-10, 20) to (30, 100), so vertices 0 and 2 are their corners. Moved by
  // (5, -7) these are (-5, 13) and (35, 93) in the world.
  mesh.object_matrix = glm::translate(glm::mat4(1.0f), glm::vec3(5, -7, 0));
  for (ShaderType type : {NoShader, ColoredVertShader, SingleColorShader, TexturedVertShader}) {
    const OptimizedMesh packed(type, mesh);
    const float m = PackedVertList::GetMaxCoordinateForFormat(packed.verts.GetFormat());
    vertex v;
    packed.verts.UnpackVertex(0, &v);
    EXPECT_EQ(v.position, glm::vec2(0, 0)) << type;
    packed.verts.UnpackVertex(2, &v);
    // The one-word and colour formats round onto m. The uncompressed one does not round, but its
    // scales 4095 / 40 = 102.375 and 4095 / 80 = 51.1875 are exact in floats, so the corner still
    // lands on 4095.
    EXPECT_EQ(v.position, glm::vec2(m, m)) << type;
    EXPECT_NEAR(World(packed, 0).x, -5, 1e-3) << type;
    EXPECT_NEAR(World(packed, 0).y, 13, 1e-3) << type;
    EXPECT_NEAR(World(packed, 2).x, 35, 1e-3) << type;
    EXPECT_NEAR(World(packed, 2).y, 93, 1e-3) << type;
    EXPECT_EQ(packed.color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(packed.idx, mesh.idx);
  }
}

TEST(OptimizedMeshTest, ZeroExtentAxisPacksWithScaleOneAboutTheCentre) {
  // All vertices on one vertical line: width 0.
  const Mesh mesh = Triangle({50, 0}, {50, 10}, {50, 40});
  // Dividing by the width 0 would put infinities into the matrix. With scale 1 instead, x = 50
  // goes to the target's centre 2047.5.
  const OptimizedMesh packed(SingleColorShader, mesh);
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(packed.object_matrix[c][r]));
  }
  vertex v;
  packed.verts.UnpackVertex(1, &v);
  EXPECT_EQ(v.position.x, 2048.0f);  // the centre of 0..4095, rounded
  for (uint32_t i = 0; i < 3; ++i) {
    // At scale 1 rounding can move x by half a world unit. In y, 40 units are spread over 4095
    // steps, so the error stays below one step of about 0.01.
    EXPECT_NEAR(World(packed, i).x, 50.0f, 0.5f);
    EXPECT_NEAR(World(packed, i).y, mesh.verts[i].position.y, 40.0f / 4095);
  }
  // A single point: both axes.
  Mesh point = Triangle({3, 4}, {3, 4}, {3, 4});
  // The colour format's centre is 1023.5, which rounds to 1024, so the point comes back near (3.5,
  // 4.5), right at the tolerance.
  const OptimizedMesh one(ColoredVertShader, point);
  EXPECT_NEAR(World(one, 0).x, 3, 0.5f);
  EXPECT_NEAR(World(one, 0).y, 4, 0.5f);
}

// A mesh already in packed coordinates keeps its matrix bit for bit (a
// negative zero too) and its positions where they are, rounded only where
// the format rounds.
TEST(OptimizedMeshTest, InPackedSpaceKeepsTheMatrixAndThePositions) {
  // Covers a fraction below one half, one above, an exact half, and values beyond 2047 that just
  // the colour format has to clamp.
  Mesh mesh = Triangle({0.4f, 4094.6f}, {2047.5f, 1.25f}, {4095.0f, 0.0f});
  mesh.object_matrix = glm::translate(glm::mat4(1.0f), glm::vec3(5.5f, -7.25f, 0)) *
                       glm::scale(glm::mat4(1.0f), glm::vec3(0.065502f, 0.0312f, 1));
  // The == of floats takes -0.0 and 0.0 as equal, so the matrices are compared byte by byte below.
  // Multiplying the matrix by another could lose the sign.
  mesh.object_matrix[1][0] = -0.0f;
  const struct {
    ShaderType type;
    glm::vec2 positions[3];
  } cases[] = {
      {SingleColorShader, {{0, 4095}, {2048, 1}, {4095, 0}}},
      {ColoredVertShader, {{0, 2047}, {2047, 1}, {2047, 0}}},  // clamped to 2047
      {TexturedVertShader, {{0.4f, 4094.6f}, {2047.5f, 1.25f}, {4095, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto packed = OptimizedMesh::InPackedSpace(c.type, mesh);
    EXPECT_EQ(std::memcmp(&packed->object_matrix, &mesh.object_matrix, sizeof(glm::mat4)), 0);
    EXPECT_EQ(packed->idx, mesh.idx);
    EXPECT_EQ(packed->color, glm::vec4(1, 0, 0, 1));
    for (uint32_t i = 0; i < 3; ++i) {
      vertex v;
      packed->verts.UnpackVertex(i, &v);
      EXPECT_EQ(v.position, c.positions[i]) << i;
    }
  }
}

TEST(OptimizedMeshTest, ChecksOnTheSourceMesh) {
  testing::ReportCapture capture;
  Mesh mesh = Triangle({0, 0}, {1, 0}, {0, 1});
  // Two indices make no whole triangle. The constructor reports that and still builds the object.
  mesh.idx = {0, 1};
  OptimizedMesh bad_indices(SingleColorShader, mesh);
  EXPECT_EQ(capture.TakeReports(), 1);
  // There is no first vertex to take a colour from, so color keeps its zero default.
  const OptimizedMesh empty(SingleColorShader, Mesh());
  EXPECT_EQ(capture.TakeReports(), 2);
  EXPECT_TRUE(empty.verts.empty());
  EXPECT_EQ(empty.color, glm::vec4(0));
}

TEST(OptimizedMeshTest, ToMeshAndCopies) {
  Mesh mesh = Triangle({0, 0}, {10, 0}, {0, 10});
  mesh.texture = std::make_unique<TextureInfo>("tex://a", 4);
  const OptimizedMesh packed(SingleColorShader, mesh);
  const Mesh unpacked = packed.ToMesh();
  ASSERT_EQ(unpacked.verts.size(), 3u);
  // The bounds 0 to 10 are stretched over 0 to 4095, and ToMesh leaves the positions there: x = 10
  // reads as 4095.
  EXPECT_EQ(unpacked.verts[1].position, glm::vec2(4095, 0));
  EXPECT_EQ(unpacked.verts[1].color, glm::vec4(0));  // the solid colour is the mesh's
  EXPECT_EQ(unpacked.object_matrix, packed.object_matrix);
  ASSERT_TRUE(unpacked.texture);
  EXPECT_EQ(unpacked.texture->uri, "tex://a");
  // Each mesh owns its TextureInfo through a unique_ptr, so unpacking has to make a new one with
  // the same URI.
  EXPECT_NE(unpacked.texture.get(), packed.texture.get());

  OptimizedMesh copy(packed);
  EXPECT_EQ(copy.verts.size(), 3u);
  copy.ReleaseCpuGeometry();
  EXPECT_TRUE(copy.idx.empty());
  EXPECT_TRUE(copy.verts.empty());
  // The format outlives the storage, since it still tells how words already uploaded are to be
  // read.
  EXPECT_EQ(copy.verts.GetFormat(), VertFormat::x12y12);
}

TEST(MeshTest, AppendKeepsWorldPositions) {
  Mesh a = Triangle({0, 0}, {1, 0}, {0, 1});
  a.object_matrix = glm::scale(glm::mat4(1.0f), glm::vec3(2, 2, 1));
  a.crossing_idx = {1};
  Mesh b = Triangle({10, 10}, {11, 10}, {10, 11}, {0, 1, 0, 1});
  // The point (10, 10) of b lies at (14, 16) in the world, which a, scaling by 2, has to store as
  // (7, 7). The factors are powers of two, so the world positions compare equal exactly.
  b.object_matrix = glm::translate(glm::mat4(1.0f), glm::vec3(4, 6, 0));
  const glm::mat4 a_matrix = a.object_matrix;
  a.Append(b);
  ASSERT_EQ(a.verts.size(), 6u);
  // The indices of b are moved up by the 3 vertices a already had.
  EXPECT_EQ(a.idx, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(TransformPoint(a.object_matrix, a.verts[3 + i].position),
              TransformPoint(b.object_matrix, b.verts[i].position));
    EXPECT_EQ(a.verts[3 + i].color, glm::vec4(0, 1, 0, 1));
  }
  EXPECT_EQ(a.object_matrix, a_matrix);
  EXPECT_EQ(a.crossing_idx, std::vector<uint16_t>{1});
}

TEST(MeshTest, GenRectOverloads) {
  const rect r = rect::FromCorners({1, 2}, {5, 10});
  Mesh m;
  m.GenRect(r);
  ASSERT_EQ(m.verts.size(), 4u);
  // The quad is cut along the diagonal from vertex 1 to vertex 3, and both triangles run
  // counterclockwise with y up.
  EXPECT_EQ(m.idx, (std::vector<uint16_t>{0, 1, 3, 1, 2, 3}));
  const glm::vec2 corners[] = {{1, 2}, {5, 2}, {5, 10}, {1, 10}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.verts[i].position, corners[i]);
    EXPECT_EQ(m.verts[i].color, glm::vec4(1));
    EXPECT_EQ(m.verts[i].texture_coords, glm::vec2(0));
  }
  // The same mesh is filled again, so each call has to replace the previous quad. The texture area
  // equals the rectangle, which puts its corners on 0 and 1.
  m.GenRect(r, r, "img");
  ASSERT_TRUE(m.texture);
  EXPECT_EQ(m.texture->uri, "img");
  EXPECT_EQ(m.texture->id, kInvalidTextureId);
  EXPECT_EQ(m.verts[0].texture_coords, glm::vec2(0, 1));  // bottom left
  EXPECT_EQ(m.verts[2].texture_coords, glm::vec2(1, 0));  // top right
  m.GenRect(r, glm::vec4(0.5f), glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 1)));
  // The texture matrix is applied to the corner position: (5, 10) scaled by (2, 3) gives (10, 30).
  EXPECT_EQ(m.verts[2].texture_coords, glm::vec2(10, 30));
  EXPECT_EQ(m.verts[2].color, glm::vec4(0.5f));
}

TEST(MeshTest, CopyIsDeepAndClearKeepsTextureAndHint) {
  Mesh m = Triangle({0, 0}, {1, 0}, {0, 1});
  m.texture = std::make_unique<TextureInfo>("t", 2);
  m.SetAnimated(2.0);
  Mesh copy(m);
  EXPECT_NE(copy.texture.get(), m.texture.get());
  EXPECT_EQ(copy.texture->id, 2u);
  EXPECT_EQ(copy.shader_hint.animation_start, 2.0);
  EXPECT_FALSE(copy.shader_hint.erase);
  // SetErase replaces the whole hint, so the start time goes as well.
  copy.SetErase();
  EXPECT_FALSE(copy.shader_hint.animation_start.has_value());
  copy.Clear();
  EXPECT_TRUE(copy.verts.empty() && copy.idx.empty());
  EXPECT_TRUE(copy.texture);
  EXPECT_TRUE(copy.shader_hint.erase);
  Mesh seq;
  seq.verts.resize(4);
  // One index is made for each vertex, even though 4 is no multiple of 3.
  seq.GenSequentialIndices();
  EXPECT_EQ(seq.idx, (std::vector<uint16_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace quillora
