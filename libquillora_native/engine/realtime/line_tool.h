// The pen: turns the primary input stream into one stroke. Samples go
// through the input modeller into the live fat line, which is drawn with a
// short predicted continuation every frame; at pen-up the line goes to the
// data sink. Long strokes are cut into segments merged into one committed
// mesh, so that per sample only the last segment is rebuilt.
#ifndef ENGINE_REALTIME_LINE_TOOL_H_
#define ENGINE_REALTIME_LINE_TOOL_H_

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/brushes/brush_params.h"
#include "engine/brushes/line_modifier.h"
#include "engine/geometry/line/fat_line.h"
#include "engine/geometry/line/line_builder.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/shape/shape.h"
#include "engine/input/input_dispatch.h"
#include "engine/input/input_modeler.h"
#include "engine/processing/line_tool_data_sink.h"
#include "engine/realtime/tool.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/data/common/input_points.h"

namespace quillora {

class LineTool : public Tool {
 public:
  // A stroke whose meshes need more indices than this ends at that sample.
  static constexpr size_t kMaxIndices = 27000;

  LineTool(std::shared_ptr<input::InputDispatch> dispatch,
           std::shared_ptr<GLResourceManager> resources,
           std::shared_ptr<LineToolDataSink> sink, std::shared_ptr<input::InputModeler> modeler,
           std::shared_ptr<const LineModifierFactory> modifiers,
           std::shared_ptr<const PageBounds> page);

  void Draw(const Camera& camera, double frame_time) override;
  void SetColor(glm::vec4 rgba) override { color_ = rgba; }
  void Update(const Camera& camera, double frame_time) override;
  // Disabling drops the line being drawn.
  void Enable(bool enabled) override;
  int32_t OnInput(input::InputData& data, const Camera& camera) override;

  void SetBrushParams(const BrushParams& brush);
  // Ends any line without saving it.
  void ResetLine();

  bool line_active() const { return line_active_; }
  const Mesh& committed_mesh() const { return committed_mesh_; }
  const std::vector<FatLine>& segments() const { return segments_; }
  LineBuilder& builder() { return builder_; }
  LineBuilder& prediction_builder() { return prediction_builder_; }
  const Shape& tip_indicator() const { return tip_indicator_; }
  // The three index counts the size limit adds up.
  size_t IndexCount();

 private:
  // False refuses the sample; a sample that pushes the stroke past the limit
  // is turned into the line's up.
  bool FilterRefusedInput(input::InputData* data);
  void StartLine(const input::InputData& data, const Camera& camera);
  void AddSample(const input::InputData& data);
  void CloseSegment();
  void UpdatePrediction(int n);
  void UpdateTipIndicator(const input::InputData& data, const Camera& camera, float r);
  void FinishLine();
  void HandOver();

  std::shared_ptr<LineToolDataSink> sink_;
  std::shared_ptr<input::InputModeler> modeler_;
  std::shared_ptr<const LineModifierFactory> modifiers_;
  std::shared_ptr<const PageBounds> page_;
  BrushParams brush_;
  bool refused_stream_ = false;
  bool line_active_ = false;
  uint32_t active_id_ = 0;
  glm::vec4 color_{0, 0, 0, 1};
  MeshRenderer mesh_renderer_;
  std::vector<FatLine> segments_;
  Mesh committed_mesh_;
  LineBuilder builder_{false};
  LineBuilder prediction_builder_{true};
  bool sink_flags_[3] = {false, false, false};
  bool shader_hint_pending_ = false;
  Shape tip_indicator_{Shape::kCircle};
  MeshRenderer tip_renderer_;
  std::unique_ptr<InputPoints> input_points_ = std::make_unique<InputPoints>();
};

}  // namespace quillora

#endif  // ENGINE_REALTIME_LINE_TOOL_H_
