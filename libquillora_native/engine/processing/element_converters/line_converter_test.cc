/*
 * Converts synthetic fat lines and checks the resulting element: one level of detail, points in
 * mesh space, end caps, and the two failures that drop the whole line. StraightLine builds the
 * input and Convert runs it with both smoothing options on. The last test covers MeshConverter,
 * for a ready mesh and for an empty one.
 */
#include "engine/processing/element_converters/line_converter.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/processing/element_converters/mesh_converter.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::ReportCapture;

// A straight fat line of `n` points from `start`, 10 pixels apart.
FatLine StraightLine(glm::vec2 start, int n, float radius = 5) {
  FatLine line(20, TipType::Round, radius, radius);
  // The callback gives each vertex a colour, which the ColoredVertShader used by Convert draws
  // from.
  line.set_vertex_callback([](const vertex&, float, InputTimeS, float, vertex* v,
                              std::vector<vertex>*) { v->color = glm::vec4(0, 0, 1, 1); });
  for (int i = 0; i < n; ++i) {
    // The y offset cycles through 0, 0.5 and 1, so the line is only nearly straight; the points
    // are 0.01 seconds apart.
    line.Extrude(vertex(start + glm::vec2(10.0f * i, 0.5f * (i % 3))), 0.01 * i, false, false);
  }
  line.BuildEndCap();
  return line;
}

std::unique_ptr<ProcessedLine> Convert(const std::vector<FatLine>& lines, bool cap_every_segment,
                                       const glm::mat4& matrix = glm::mat4(1.0f),
                                       std::unique_ptr<InputPoints> points = nullptr) {
  LineConverter converter(lines, matrix, std::move(points), ColoredVertShader, true, true,
                          cap_every_segment);
  return converter.CreateProcessedElement(ElementId(13));
}

TEST(LineConverterTest, LinesBecomeOneLevelWithPointsInMeshSpace) {
  auto points = std::make_unique<InputPoints>();
  points->AddRawPoint({100, 200}, 1.0);
  points->AddModeledPoint({110, 200}, 1.0, 4);
  // A translation other than identity, so that points left in world space would fail the check
  // further down.
  const glm::mat4 matrix = glm::translate(glm::mat4(1.0f), glm::vec3(50, 60, 0));
  // Eight points 10 apart run from x = 0 to 70, so the second piece starts where the first one
  // ends.
  const auto line = Convert({StraightLine({0, 0}, 8), StraightLine({70, 0}, 8)}, false, matrix,
                            std::move(points));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->id, ElementId(13));
  ASSERT_EQ(line->meshes.size(), 1u);
  EXPECT_EQ(line->coverages, std::vector<float>{1.0f});
  EXPECT_EQ(line->meshes[0]->shader_type, ColoredVertShader);
  EXPECT_EQ(line->matrix, line->meshes[0]->object_matrix);
  // Back to world through the mesh's matrix: the points as given.
  const glm::vec4 world = line->meshes[0]->object_matrix *
                          glm::vec4(line->input_points.position(0), 0, 1);
  // The tolerance allows for float rounding in the matrix inverse and the product.
  EXPECT_NEAR(world.x, 100, 1e-2);
  EXPECT_NEAR(world.y, 200, 1e-2);
  EXPECT_FALSE(line->outline.empty());
  const Mesh mesh = line->meshes[0]->ToMesh();
  EXPECT_GT(mesh.idx.size(), 0u);
  EXPECT_EQ(mesh.idx.size() % 3, 0u);
}

TEST(LineConverterTest, OnlyTheLastPieceGetsAnEndCapUnlessEverySegmentIsCapped) {
  const std::vector<FatLine> lines = {StraightLine({0, 0}, 6), StraightLine({0, 100}, 6)};
  const auto last_only = Convert(lines, false);
  const auto every = Convert(lines, true);
  // A line converted alone is also the last one, so it gets its end cap even with the flag off.
  const auto single = Convert({lines[1]}, false);
  // Also capped, both by the flag and by being the only line; its vertex count is that of the
  // first piece with its cap.
  const auto single_uncapped = Convert({lines[0]}, true);
  ASSERT_NE(last_only, nullptr);
  ASSERT_NE(every, nullptr);
  // The first piece adds its uncapped vertices in one case, capped in the other.
  const size_t first_capped = single_uncapped->meshes[0]->verts.size();
  // Appending shares no vertices between pieces, so the capped counts simply add up.
  EXPECT_EQ(every->meshes[0]->verts.size(),
            first_capped + single->meshes[0]->verts.size());
  // Strictly fewer, because the first piece lacks its end cap here.
  EXPECT_LT(last_only->meshes[0]->verts.size(), every->meshes[0]->verts.size());
}

TEST(LineConverterTest, OneDegeneratePieceFailsTheWholeLine) {
  ReportCapture capture;
  // No point was ever extruded, so this line tessellates to no vertices and no indices. The good
  // piece before it must not survive on its own.
  const FatLine empty(20, TipType::Round, 5, 5);
  EXPECT_EQ(Convert({StraightLine({0, 0}, 6), empty}, false), nullptr);
  EXPECT_THAT(capture.TakeTexts(), Contains("Degenerate mesh"));
}

TEST(LineConverterTest, PiecesThatTogetherOverflow16BitIndicesFail) {
  // Each piece tessellates on its own; their sum passes 65536 vertices.
  const std::vector<FatLine> lines = {StraightLine({0, 0}, 17000), StraightLine({0, 100}, 17000)};
  // For this message both pieces must pass the degenerate check first, and together they must
  // average more than 32768 vertices.
  ReportCapture capture;
  EXPECT_EQ(Convert(lines, false), nullptr);
  EXPECT_THAT(capture.TakeTexts(), Contains("line mesh needs more than 65536 vertices"));
}

TEST(MeshConverterTest, MeshBecomesOneLevelWithItsAttributes) {
  Mesh mesh;
  mesh.GenRect(rect::FromPoints(0, 0, 10, 20), glm::vec4(1, 0, 0, 1));
  const ElementAttributes attributes(false, true, false, true);
  MeshConverter converter(TexturedVertShader, mesh, attributes);
  const auto line = converter.CreateProcessedElement(ElementId(5));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->meshes[0]->shader_type, TexturedVertShader);
  EXPECT_EQ(line->coverages, std::vector<float>{1.0f});
  EXPECT_EQ(line->attributes, attributes);

  // Capturing starts before the empty converter is built, because the check fires in the
  // constructor and not in the conversion.
  ReportCapture capture;
  MeshConverter empty(SingleColorShader, Mesh(), attributes);
  EXPECT_EQ(capture.TakeReports(), 1);
  EXPECT_EQ(empty.CreateProcessedElement(ElementId(5)), nullptr);
}

}  // namespace
}  // namespace quillora
