/*
 * Tessellates the fat lines one by one, refines and colour-smooths each mesh, and appends it to a
 * combined mesh that becomes the only level of detail. The input points and the outline are then
 * brought into that mesh's space through the inverse of its stored matrix. Any failure logs a line
 * and gives up the whole element, so no partial stroke is returned.
 */
#include "engine/processing/element_converters/line_converter.h"

#include <utility>

#include "engine/geometry/tess/cdrefinement.h"
#include "engine/geometry/tess/tessellation.h"
#include "engine/processing/color_linearizer.h"
#include "engine/util/dbg/log.h"

namespace quillora {

// Null input points become an empty set, so the conversion can dereference input_points_ without a
// check.
LineConverter::LineConverter(const std::vector<FatLine>& lines, const glm::mat4& object_matrix,
                             std::unique_ptr<InputPoints> input_points, ShaderType shader_type,
                             bool smooth_all_vertices, bool smooth_second_indices,
                             bool cap_every_segment)
    : lines_(lines),
      object_matrix_(object_matrix),
      input_points_(input_points != nullptr ? std::move(input_points)
                                            : std::make_unique<InputPoints>()),
      shader_type_(shader_type),
      smooth_all_vertices_(smooth_all_vertices),
      smooth_second_indices_(smooth_second_indices),
      cap_every_segment_(cap_every_segment) {}

std::unique_ptr<ProcessedLine> LineConverter::CreateProcessedElement(ElementId id) {
  QN_LOG(kLogCategoryEngine, "line processor async task");
  auto line = std::make_unique<ProcessedLine>(id);
  Tesselator tesselator;
  Mesh combined;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const FatLine fat_line = lines_[i];
    // With three lines and cap_every_segment_ off, only i = 2 gets an end cap, since 2 + 1 == 3.
    tesselator.Tessellate(fat_line, cap_every_segment_ || i + 1 == lines_.size());
    Mesh mesh = tesselator.mesh();
    if (mesh.idx.empty() && mesh.verts.empty()) {
      QN_LOG(kLogCategoryError, "Degenerate mesh");
      return nullptr;
    }
    // Each piece fits 16-bit indices on its own; together they may not.
    if (combined.verts.size() + mesh.verts.size() > Tesselator::kMaxVertices) {
      QN_LOG(kLogCategoryError, "line mesh needs more than %zu vertices",
             Tesselator::kMaxVertices);
      return nullptr;
    }
    CDR(&mesh).Refine();
    ColorLinearizer linearizer(&mesh);
    if (smooth_second_indices_) linearizer.SmoothSecondIndices();
    if (smooth_all_vertices_) linearizer.SmoothAllVertices();
    combined.Append(mesh);
    // The tesselator is reused, so it must be emptied or the next piece would start with this
    // one's geometry.
    tesselator.Clear();
  }
  // Reached with no indices when lines_ is empty, as the loop then never runs.
  if (combined.idx.empty()) {
    QN_LOG(kLogCategoryError, "Degenerate mesh");
    return nullptr;
  }
  combined.object_matrix = object_matrix_;
  line->AddLOD(combined, shader_type_, 1.0f);
  const glm::mat4 to_mesh = glm::inverse(line->meshes[0]->object_matrix);
  // Works on a copy, leaving input_points_ unchanged for another call.
  InputPoints points = *input_points_;
  points.Transform(to_mesh);
  line->input_points = std::move(points);
  line->outline = FatLinesOutline(lines_, to_mesh);
  return line;
}

}  // namespace quillora
