// Reports to the host the elements inside a dragged rectangle (or under a
// tap), with where the drag started and ended.
#ifndef ENGINE_REALTIME_CONTROLLER_QUERY_TOOL_H_
#define ENGINE_REALTIME_CONTROLLER_QUERY_TOOL_H_

#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/input/input_dispatch.h"
#include "engine/public/listeners.h"
#include "engine/realtime/gestures/selectors.h"
#include "engine/realtime/tool.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/scene/graph/scene_graph.h"

namespace quillora {

// The host's record of one element: its uuid, world bounds and, when the
// copy the scene makes for `camera` carries one, its texture URI.
void WriteQueryItem(const SceneGraph& graph, ElementId id, const Camera& camera,
                    proto::ElementQueryItem* item);

class QueryTool : public Tool {
 public:
  static constexpr glm::vec4 kSelectorColor{0.259f, 0.259f, 0.259f, 0.2f};

  QueryTool(std::shared_ptr<input::InputDispatch> dispatch,
            std::shared_ptr<GLResourceManager> resources,
            std::shared_ptr<IEngineListener> engine_listener, std::shared_ptr<SceneGraph> graph);
  ~QueryTool() override;

  void Draw(const Camera& camera, double frame_time) override;
  // Also drops any drag in progress.
  void Enable(bool enabled) override;
  // The selector's answer; every up reports the selection.
  int32_t OnInput(input::InputData& data, const Camera& camera) override;

  const RectSelector& selector() const { return selector_; }

 private:
  void Report(const std::vector<ElementId>& ids, glm::vec2 down, glm::vec2 up,
              const Camera& camera);

  RectSelector selector_;
  glm::vec2 down_pos_{0.0f};
  std::shared_ptr<IEngineListener> engine_listener_;
  std::shared_ptr<SceneGraph> graph_;
};

}  // namespace quillora

#endif  // ENGINE_REALTIME_CONTROLLER_QUERY_TOOL_H_
