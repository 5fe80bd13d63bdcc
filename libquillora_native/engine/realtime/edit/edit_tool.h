// The edit tool: a rectangle selection (a dragged rectangle or a tap) picks
// elements, then the element manipulation tool moves, scales and rotates
// them, until a tap, a right-button sample, a touch outside the selection or
// its loss goes back to selecting. The host hears whether a selection is
// live.
#ifndef ENGINE_REALTIME_EDIT_EDIT_TOOL_H_
#define ENGINE_REALTIME_EDIT_EDIT_TOOL_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/realtime/controller/tool_controller.h"
#include "engine/realtime/gestures/selectors.h"
#include "engine/realtime/manipulation/element_manipulation_tool.h"
#include "engine/realtime/tool.h"
#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/scene/frame_state/frame_state.h"

namespace quillora {
namespace tools {

class EditTool;

// Hands every finished selection of selectable elements to its edit tool.
class RectSelectionTool : public Tool {
 public:
  RectSelectionTool(std::shared_ptr<input::InputDispatch> dispatch,
                    std::shared_ptr<GLResourceManager> resources,
                    std::shared_ptr<SceneGraph> graph, EditTool* owner);

  void Draw(const Camera& camera, double frame_time) override { selector_.Draw(camera, frame_time); }
  void Enable(bool enabled) override;
  int32_t OnInput(input::InputData& data, const Camera& camera) override;

 private:
  RectSelector selector_;
  EditTool* owner_;
  std::shared_ptr<SceneGraph> graph_;
};

class EditTool : public Tool, public LiveSelectionSource {
 public:
  EditTool(std::shared_ptr<input::InputDispatch> dispatch, std::shared_ptr<SceneGraph> graph,
           std::shared_ptr<settings::Flags> flags, std::shared_ptr<GLResourceManager> resources,
           std::shared_ptr<IEngineListener> engine_listener,
           std::shared_ptr<FrameState> frame_state,
           std::shared_ptr<SceneGraphRenderer> scene_renderer,
           std::shared_ptr<WallClockInterface> clock);

  void Draw(const Camera& camera, double frame_time) override;
  void Update(const Camera& camera, double frame_time) override {
    manipulation_.Update(camera, frame_time);
  }
  void Enable(bool enabled) override;
  // Its two parts take the input.
  int32_t OnInput(input::InputData& /*data*/, const Camera& /*camera*/) override {
    return input::Refuse;
  }

  // From the rectangle selection: the selectable elements it caught.
  void OnSelection(const Camera& camera, const std::vector<ElementId>& ids);
  bool IsSelectionLive() const override { return manipulation_.IsEnabled(); }
  // The host's deselect-all: back to rectangle selection, the host told when
  // a selection was live. Returns whether one was.
  bool DeselectAll();

  const ElementManipulationTool& manipulation() const { return manipulation_; }

 private:
  // Back to selecting; tells the host when a selection was live.
  void ReturnToSelection();
  void SendSelectionState(bool live);

  bool selection_empty_ = true;  // what the host was told last
  RectSelectionTool selection_;
  ElementManipulationTool manipulation_;
  std::shared_ptr<FrameState> frame_state_;
  std::shared_ptr<IEngineListener> engine_listener_;
};

}  // namespace tools
}  // namespace quillora

#endif  // ENGINE_REALTIME_EDIT_EDIT_TOOL_H_
