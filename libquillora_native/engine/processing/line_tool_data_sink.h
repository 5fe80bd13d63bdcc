// Where the line tool hands a finished line at pen-up: the line gets a new
// uuid and a placeholder drawable at once, and its conversion is queued on
// the task runner.
#ifndef ENGINE_PROCESSING_LINE_TOOL_DATA_SINK_H_
#define ENGINE_PROCESSING_LINE_TOOL_DATA_SINK_H_

#include <memory>
#include <vector>

#include "engine/geometry/line/fat_line.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/processing/runner/task_runner.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/scene/data/common/input_points.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/service/service_definition.h"

namespace quillora {

class LineToolDataSink {
 public:
  LineToolDataSink(std::shared_ptr<SceneGraph> scene,
                   std::shared_ptr<GLResourceManager> resources,
                   std::shared_ptr<FrameState> frame_state,
                   std::shared_ptr<ITaskRunner> task_runner);
  virtual ~LineToolDataSink() = default;

  // GL thread. Takes the input points (leaving *input_points empty); the
  // mesh is the line tool's live mesh, shown until the element arrives.
  virtual void Accept(const std::vector<FatLine>& lines, std::unique_ptr<InputPoints>* input_points,
                      const Mesh& mesh, ShaderType shader_type, bool smooth_all_vertices,
                      bool smooth_second_indices, bool cap_every_segment);

 private:
  std::shared_ptr<SceneGraph> scene_;
  std::shared_ptr<GLResourceManager> resources_;
  std::shared_ptr<FrameState> frame_state_;
  std::shared_ptr<ITaskRunner> task_runner_;
};

// Registered as itself, made from the scene graph, the GL resources, the
// frame state and the task runner.
using LineToolDataSinkServiceDefinition =
    InterfaceServiceDefinition<LineToolDataSink, LineToolDataSink, SceneGraph, GLResourceManager,
                               FrameState, ITaskRunner>;

}  // namespace quillora

#endif  // ENGINE_PROCESSING_LINE_TOOL_DATA_SINK_H_
