// The edit tool's drawing of a selection: a dimming overlay over the scene,
// the selection's outline with a halo, and an off-screen image of the
// selected elements drawn under the running manipulation. The image is
// redrawn a little every frame; the first draw after a selection has two
// seconds, so that the selection shows complete at once.
#ifndef ENGINE_REALTIME_MANIPULATION_ELEMENT_MANIPULATION_TOOL_RENDERER_H_
#define ENGINE_REALTIME_MANIPULATION_ELEMENT_MANIPULATION_TOOL_RENDERER_H_

#include <memory>
#include <optional>
#include <vector>

#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/shape/shape.h"
#include "engine/realtime/manipulation/element_manipulation_tool.h"
#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/rendering/compositing/single_partition_renderer.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/util/time/timer.h"

namespace quillora {
namespace tools {

class ElementManipulationToolRenderer : public ElementManipulationToolRendererInterface {
 public:
  static constexpr double kSelectionBudgetS = 2.0;
  static constexpr double kFrameBudgetS = 0.004;
  // Premultiplied by alpha when the overlay is built.
  static constexpr glm::vec4 kOverlayColor{0.9f, 0.9f, 0.9f, 0.5f};

  ElementManipulationToolRenderer(std::shared_ptr<SceneGraph> graph,
                                  std::shared_ptr<FrameState> frame_state,
                                  std::shared_ptr<SceneGraphRenderer> scene_renderer,
                                  std::shared_ptr<WallClockInterface> clock,
                                  std::shared_ptr<GLResourceManager> resources);

  void Draw(const Camera& camera, const glm::mat4& manipulation, FrameTimeS time) override;
  void Update(const Camera& camera, const rect& bounds, const glm::mat4& manipulation,
              FrameTimeS time) override;
  void Enable(bool enabled) override;
  void ClearSelection() override;
  void SetSelection(const Camera& camera, const std::vector<ElementId>& ids,
                    const rect& visible_bounds) override;

  const Shape& outline() const { return outline_; }
  const SinglePartitionRenderer& partition() const { return partition_; }

 private:
  void UpdateWithin(const Camera& camera, const rect& bounds, const glm::mat4& manipulation,
                    const Timer& timer, FrameTimeS time);

  std::shared_ptr<SceneGraph> graph_;
  std::shared_ptr<FrameState> frame_state_;
  std::shared_ptr<SceneGraphRenderer> scene_renderer_;
  std::shared_ptr<WallClockInterface> clock_;
  Shape outline_{Shape::kRectangle};
  Shape halo_{Shape::kRectangle};
  MeshRenderer shape_renderer_;
  MeshRenderer overlay_renderer_;
  SinglePartitionRenderer partition_;
  Mesh overlay_mesh_;
  // The view the overlay mesh covers; it is rebuilt only when the view moves.
  std::optional<rect> overlay_view_;
};

}  // namespace tools
}  // namespace quillora

#endif  // ENGINE_REALTIME_MANIPULATION_ELEMENT_MANIPULATION_TOOL_RENDERER_H_
