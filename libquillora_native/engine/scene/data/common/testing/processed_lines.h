// Processed elements for tests: single-colour or textured quads, one mesh
// per level of detail.
#ifndef ENGINE_SCENE_DATA_COMMON_TESTING_PROCESSED_LINES_H_
#define ENGINE_SCENE_DATA_COMMON_TESTING_PROCESSED_LINES_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/geometry/mesh/mesh.h"
#include "engine/scene/data/common/processed_line.h"
#include "engine/scene/types/rect.h"

namespace quillora {
namespace testing {

// One quad over `r`, its vertices in `color` (premultiplied).
inline std::unique_ptr<OptimizedMesh> QuadMesh(const rect& r, glm::vec4 color = {1, 0, 0, 1},
                                               ShaderType type = SingleColorShader) {
  Mesh mesh;
  mesh.GenRect(r, color);
  return std::make_unique<OptimizedMesh>(type, mesh);
}

// A textured quad showing `uri`.
inline std::unique_ptr<OptimizedMesh> TexturedQuadMesh(const rect& r, const std::string& uri) {
  Mesh mesh;
  mesh.GenRect(r, rect::FromCorners({0, 0}, {1, 1}), uri);
  return std::make_unique<OptimizedMesh>(TexturedVertShader, mesh);
}

// A mesh of `count` triangles fanned inside `r`.
inline std::unique_ptr<OptimizedMesh> FanMesh(const rect& r, int count,
                                              ShaderType type = SingleColorShader) {
  Mesh mesh;
  const glm::vec2 c = r.Center();
  mesh.verts.emplace_back(c);
  for (int i = 0; i <= count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count);
    mesh.verts.emplace_back(glm::vec2(r.Left() + t * r.Width(), r.Top()));
  }
  for (int i = 0; i < count; ++i) {
    mesh.idx.insert(mesh.idx.end(), {0, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)});
  }
  mesh.verts.emplace_back(r.LeftBottom());  // widens the packing rect to r
  for (vertex& v : mesh.verts) v.color = glm::vec4(0, 0, 1, 1);
  return std::make_unique<OptimizedMesh>(type, mesh, r);
}

inline std::unique_ptr<ProcessedLine> LineOf(ElementId id,
                                             std::vector<std::unique_ptr<OptimizedMesh>> meshes,
                                             std::vector<float> coverages) {
  auto line = std::make_unique<ProcessedLine>(id);
  if (!meshes.empty()) line->matrix = meshes[0]->object_matrix;
  line->meshes = std::move(meshes);
  line->coverages = std::move(coverages);
  return line;
}

// One level of coverage 1.
inline std::unique_ptr<ProcessedLine> LineOf(ElementId id, std::unique_ptr<OptimizedMesh> mesh) {
  std::vector<std::unique_ptr<OptimizedMesh>> meshes;
  meshes.push_back(std::move(mesh));
  return LineOf(id, std::move(meshes), {1.0f});
}

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_SCENE_DATA_COMMON_TESTING_PROCESSED_LINES_H_
