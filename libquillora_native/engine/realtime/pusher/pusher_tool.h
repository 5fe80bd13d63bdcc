// Grabs one element with one finger (or the element lying between two),
// pushes, scales and rotates it with the element manipulation gesture, and
// tells the host once per frame which element is held and where the fingers
// are. A tap on a grabbable element reports its query record instead. The
// host chooses which elements may be grabbed.
#ifndef ENGINE_REALTIME_PUSHER_PUSHER_TOOL_H_
#define ENGINE_REALTIME_PUSHER_PUSHER_TOOL_H_

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/public/listeners.h"
#include "engine/realtime/gestures/selectors.h"
#include "engine/realtime/manipulation/element_manipulation_tool.h"
#include "engine/realtime/tool.h"
#include "engine/rendering/renderers/element_renderer.h"
#include "engine/scene/frame_state/frame_state.h"
#include "proto/qengine.sx.h"

namespace quillora {
namespace tools {

// Draws the one held element under the manipulation, over the scene.
class SingleElementManipulationToolRenderer : public ElementManipulationToolRendererInterface {
 public:
  SingleElementManipulationToolRenderer(std::shared_ptr<SceneGraph> graph,
                                        std::shared_ptr<GLResourceManager> resources);

  void Draw(const Camera& camera, const glm::mat4& manipulation, FrameTimeS time) override;
  void Update(const Camera&, const rect&, const glm::mat4&, FrameTimeS) override {}
  void Enable(bool) override {}
  void ClearSelection() override {}
  void SetSelection(const Camera& camera, const std::vector<ElementId>& ids,
                    const rect& visible_bounds) override;

 private:
  bool has_element_ = false;
  ElementId element_;
  std::shared_ptr<SceneGraph> graph_;
  ElementRenderer element_renderer_;
};

class PusherTool : public Tool, public FrameEndListener {
 public:
  PusherTool(std::shared_ptr<input::InputDispatch> dispatch, std::shared_ptr<SceneGraph> graph,
             std::shared_ptr<settings::Flags> flags,
             std::shared_ptr<IEngineListener> engine_listener,
             std::shared_ptr<FrameState> frame_state,
             std::shared_ptr<GLResourceManager> resources);

  void Draw(const Camera& /*camera*/, double /*frame_time*/) override {}
  void DrawOverlay(const Camera& camera, double frame_time) override;
  void Update(const Camera& camera, double frame_time) override;
  // Either way a held element is let go first.
  void Enable(bool enabled) override;
  int32_t OnInput(input::InputData& data, const Camera& camera) override;
  // Every frame end: the position update.
  void OnFrameEnd() override { SendPositionUpdate(); }

  // Elements are grabbable by the flags the params allow; none when neither is.
  void SetPusherToolParams(const proto::PusherToolParams& params);
  // Commits and lets go of a held element; the host hears the end of the push.
  void Reset();

  const ElementManipulationTool& manipulator() const { return *manipulator_; }

 private:
  void SendQueryData(const Camera& camera);
  // Only while enabled and holding an element: its uuid and every finger.
  void SendPositionUpdate();

  std::shared_ptr<SceneGraph> graph_;
  std::shared_ptr<IEngineListener> engine_listener_;
  PusherSelector selector_;
  std::unique_ptr<ElementManipulationTool> manipulator_;
  std::unordered_map<uint32_t, glm::vec2> touches_;  // screen positions
};

}  // namespace tools
}  // namespace quillora

#endif  // ENGINE_REALTIME_PUSHER_PUSHER_TOOL_H_
