/*
 * Turns a finished line into a queued conversion plus a drawable that stands in for it meanwhile.
 * The order matters: the adder is built for a fresh uuid, the id mapped to that uuid is looked up,
 * the placeholder is made for that id, and only then does the task go to the runner.
 */
#include "engine/processing/line_tool_data_sink.h"

#include <utility>

#include "engine/processing/element_converters/line_converter.h"
#include "engine/processing/scene_element_adder.h"
#include "engine/rendering/drawable/mesh_scene_drawable.h"
#include "engine/util/globals/constants.h"

namespace quillora {

LineToolDataSink::LineToolDataSink(std::shared_ptr<SceneGraph> scene,
                                   std::shared_ptr<GLResourceManager> resources,
                                   std::shared_ptr<FrameState> frame_state,
                                   std::shared_ptr<ITaskRunner> task_runner)
    : scene_(std::move(scene)),
      resources_(std::move(resources)),
      frame_state_(std::move(frame_state)),
      task_runner_(std::move(task_runner)) {}

void LineToolDataSink::Accept(const std::vector<FatLine>& lines,
                              std::unique_ptr<InputPoints>* input_points, const Mesh& mesh,
                              ShaderType shader_type, bool smooth_all_vertices,
                              bool smooth_second_indices, bool cap_every_segment) {
  // The converter gets the live mesh's matrix, so the finished element sits where the placeholder
  // was drawn.
  const glm::mat4 matrix = mesh.object_matrix;
  const std::string uuid = scene_->uuid_generator().Generate();
  auto converter = std::make_unique<LineConverter>(lines, matrix, std::move(*input_points),
                                                   shader_type, smooth_all_vertices,
                                                   smooth_second_indices, cap_every_segment);
  // Building the adder maps the uuid to an id in the scene, so it has to come before the lookup
  // below.
  auto adder = std::make_shared<SceneElementAdder>(std::move(converter), scene_,
                                                   SourceDetails::FromEngine(), uuid,
                                                   kInvalidElementId);
  const ElementId id = scene_->ElementIdFromUUID(uuid);
  adder->set_placeholder(MeshSceneDrawable::Create(id, mesh, scene_, resources_, frame_state_));
  // Pushed last, once the placeholder is set, because the runner may start on the task at once and
  // this method gives up its pointer.
  task_runner_->PushTask(std::move(adder));
}

}  // namespace quillora
