// The live fat line of the line tool: prepared for each new line, fed the
// modelled points, coloured vertex by vertex by the line's modifier, closed
// with an end cap, and kept as a mesh that is rebuilt only when the line or
// the mesh options changed.
#ifndef ENGINE_GEOMETRY_LINE_LINE_BUILDER_H_
#define ENGINE_GEOMETRY_LINE_LINE_BUILDER_H_

#include <memory>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/brushes/brush_params.h"
#include "engine/brushes/line_modifier.h"
#include "engine/camera/camera.h"
#include "engine/geometry/line/fat_line.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/tess/tessellation.h"
#include "engine/input/input_modeler.h"

namespace quillora {

class LineBuilder {
 public:
  // With `shade_thin_lines` thin lines are drawn fainter (the prediction).
  explicit LineBuilder(bool shade_thin_lines);
  LineBuilder(const LineBuilder&) = delete;
  LineBuilder& operator=(const LineBuilder&) = delete;

  void SetupNewLine(const Camera& camera, const BrushParams& brush, input::InputTimeS start_time,
                    input::InputType type, std::unique_ptr<LineModifier> modifier);
  void AddModeledPoints(const Camera& camera, const std::vector<input::ModeledInput>& points,
                        bool force);
  // Starts where `other` ends, joined instead of capped.
  void ContinueFrom(const FatLine& other);
  void FinishLine();
  void Clear();
  // Clear, and the modifier is released.
  void Reset();

  const FatLine& fat_line() const { return line_; }
  FatLine& MutableFatLine();
  void SetComplete(bool complete);
  bool complete() const { return complete_; }

  // Rebuilt when the line changed or the modifier's mesh options differ
  // from the last build.
  const Mesh& GetMesh();
  Mesh& mutable_mesh() { return mesh_; }

  LineModifier* modifier() const { return modifier_.get(); }
  void set_shader_hint(const Mesh::ShaderHint& hint) {
    shader_hint_ = hint;
    mesh_.shader_hint = hint;
  }
  // How many times the mesh was rebuilt.
  int build_count() const { return build_count_; }

  // The factor by which the prediction's colours are scaled at `p`.
  float ShadeFactor(input::InputType type, glm::vec2 p) const;

 private:
  static ModifierParams DefaultOptions();
  static bool SameOptions(const ModifierParams& a, const ModifierParams& b);

  Tesselator tesselator_;
  bool complete_ = false;
  FatLine line_;
  bool dirty_ = true;
  ModifierParams options_;
  Mesh mesh_;
  glm::mat4 transform_{1.0f};  // screen to world at the line's start
  Mesh::ShaderHint shader_hint_;
  std::unique_ptr<LineModifier> modifier_;
  BrushParams brush_;
  const bool shade_thin_lines_;
  std::optional<FatLinePoint> previous_end_;
  int build_count_ = 0;
};

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_LINE_LINE_BUILDER_H_
