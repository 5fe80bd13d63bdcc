// One element as the converters make it on the task runner's worker and the
// scene graph keeps it: packed meshes per level of detail with the largest
// screen coverage each is meant for, the input points, the outline, the
// element matrix and the attribute flags.
#ifndef ENGINE_SCENE_DATA_COMMON_PROCESSED_LINE_H_
#define ENGINE_SCENE_DATA_COMMON_PROCESSED_LINE_H_

#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/geometry/mesh/mesh.h"
#include "engine/scene/data/common/input_points.h"
#include "engine/scene/types/element_attributes.h"
#include "engine/scene/types/element_id.h"

namespace quillora {

class ProcessedLine {
 public:
  explicit ProcessedLine(ElementId id) : id(id) {}
  ProcessedLine(const ProcessedLine&) = delete;
  ProcessedLine& operator=(const ProcessedLine&) = delete;

  // Packs `mesh` for `type` and appends it with `coverage`. The element
  // matrix follows the level with the largest coverage so far (the first
  // one, then any strictly larger).
  void AddLOD(const Mesh& mesh, ShaderType type, float coverage);
  // The same for a level packed already.
  void AddLOD(std::unique_ptr<OptimizedMesh> mesh, float coverage);

  ElementId id;
  std::vector<std::unique_ptr<OptimizedMesh>> meshes;
  std::vector<float> coverages;
  InputPoints input_points;
  std::vector<glm::vec2> outline;
  glm::mat4 matrix{1.0f};
  ElementAttributes attributes;
};

}  // namespace quillora

#endif  // ENGINE_SCENE_DATA_COMMON_PROCESSED_LINE_H_
