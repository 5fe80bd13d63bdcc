// The line tool's finished fat lines to one level of detail: each tessellated,
// refined and colour-smoothed, then combined into one mesh.
#ifndef ENGINE_PROCESSING_ELEMENT_CONVERTERS_LINE_CONVERTER_H_
#define ENGINE_PROCESSING_ELEMENT_CONVERTERS_LINE_CONVERTER_H_

#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/geometry/line/fat_line.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/processing/element_converters/element_converter.h"
#include "engine/scene/data/common/input_points.h"

namespace quillora {

class LineConverter : public IElementConverter {
 public:
  LineConverter(const std::vector<FatLine>& lines, const glm::mat4& object_matrix,
                std::unique_ptr<InputPoints> input_points, ShaderType shader_type,
                bool smooth_all_vertices, bool smooth_second_indices, bool cap_every_segment);

  // Fails ("Degenerate mesh") when any line tessellates to nothing, and when
  // the combined mesh would need more vertices than 16-bit indices address.
  std::unique_ptr<ProcessedLine> CreateProcessedElement(ElementId id) override;

 private:
  std::vector<FatLine> lines_;
  glm::mat4 object_matrix_;
  std::unique_ptr<InputPoints> input_points_;
  ShaderType shader_type_;
  bool smooth_all_vertices_;
  bool smooth_second_indices_;
  bool cap_every_segment_;
};

}  // namespace quillora

#endif  // ENGINE_PROCESSING_ELEMENT_CONVERTERS_LINE_CONVERTER_H_
