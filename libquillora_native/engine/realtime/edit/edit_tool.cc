/*
 * Switches between two tools that take the input in turn: one selects elements, the other
 * manipulates them. A finished selection goes from RectSelectionTool to EditTool::OnSelection,
 * which turns the first off and the second on. ReturnToSelection leads back, called by the
 * manipulation tool's callback, by DeselectAll or by Enable. The flag selection_empty_ decides
 * which of these changes the host is told about.
 */
#include "engine/realtime/edit/edit_tool.h"

#include <string>
#include <utility>

#include "engine/realtime/manipulation/element_manipulation_tool_renderer.h"
#include "engine/util/dbg/log.h"
#include "proto/qengine.sx.h"

namespace quillora {
namespace tools {

using input::InputData;

// The selector gets a copy of graph before the parameter is moved into graph_, which is declared
// after it.
RectSelectionTool::RectSelectionTool(std::shared_ptr<input::InputDispatch> dispatch,
                                     std::shared_ptr<GLResourceManager> resources,
                                     std::shared_ptr<SceneGraph> graph, EditTool* owner)
    : Tool(input::kDefaultToolPriority),
      selector_(std::move(resources), graph, kSelectionColor, true),
      owner_(owner),
      graph_(std::move(graph)) {
  RegisterForInput(std::move(dispatch));
}

// Reset in both directions, so neither a half-drawn rectangle nor an old selection survives a
// switch.
void RectSelectionTool::Enable(bool enabled) {
  Tool::Enable(enabled);
  selector_.Reset();
}

int32_t RectSelectionTool::OnInput(InputData& data, const Camera& camera) {
  const int32_t result = selector_.OnInput(data, camera);
  if (selector_.HasSelection()) {
    std::vector<ElementId> ids;
    std::string text;
    for (const ElementId id : selector_.GetSelection()) {
      // Elements that may not be selected are dropped here, so the list handed on can be empty
      // although the selector caught something.
      if (!graph_->GetElementMetadata(id).attributes.selectable) continue;
      ids.push_back(id);
      StringAppendF(&text, "%d", static_cast<int>(id.value()));
    }
    QN_LOG(kLogCategoryTasksAndTools, "selected elements: %s", text.c_str());
    // This switches the tool itself off and so resets the selector. The selection must be copied
    // out before, and the next sample does not hand it over again.
    owner_->OnSelection(camera, ids);
  }
  return result;
}

// Shared pointers are copied into the parts and moved only at their last use. That follows the
// declaration order: frame_state goes to the manipulation renderer first and into its own member
// afterwards.
EditTool::EditTool(std::shared_ptr<input::InputDispatch> dispatch,
                   std::shared_ptr<SceneGraph> graph, std::shared_ptr<settings::Flags> flags,
                   std::shared_ptr<GLResourceManager> resources,
                   std::shared_ptr<IEngineListener> engine_listener,
                   std::shared_ptr<FrameState> frame_state,
                   std::shared_ptr<SceneGraphRenderer> scene_renderer,
                   std::shared_ptr<WallClockInterface> clock)
    : Tool(input::kDefaultToolPriority),
      selection_(dispatch, resources, graph, this),
      manipulation_(dispatch, graph, std::move(flags), true, [this] { ReturnToSelection(); },
                    nullptr,
                    std::make_unique<ElementManipulationToolRenderer>(
                        graph, frame_state, std::move(scene_renderer), std::move(clock),
                        resources)),
      frame_state_(std::move(frame_state)),
      engine_listener_(std::move(engine_listener)) {
  // Both parts start switched off, like the edit tool itself.
  Enable(false);
}

void EditTool::Draw(const Camera& camera, double frame_time) {
  selection_.Draw(camera, frame_time);
  manipulation_.Draw(camera, frame_time);
}

bool EditTool::DeselectAll() {
  // Read first, because ReturnToSelection switches off the tool that the answer comes from.
  const bool was_live = IsSelectionLive();
  ReturnToSelection();
  return was_live;
}

// While the edit tool is off, this stops before selection_empty_ is set. A selection that was live
// at switching off is thus reported as gone then, and once more at the next switching on.
void EditTool::ReturnToSelection() {
  if (!selection_empty_) SendSelectionState(false);
  if (!IsEnabled()) return;
  manipulation_.Enable(false);  // commits a move in progress
  selection_.Enable(true);
  selection_empty_ = true;
}

// The base state is set first, since ReturnToSelection asks IsEnabled. When switching off it
// returns early, and both parts are then turned off here.
void EditTool::Enable(bool enabled) {
  Tool::Enable(enabled);
  ReturnToSelection();
  if (!enabled) {
    manipulation_.Enable(false);
    selection_.Enable(false);
  }
}

void EditTool::OnSelection(const Camera& camera, const std::vector<ElementId>& ids) {
  selection_.Enable(false);
  manipulation_.Enable(true);
  // An empty or fully off-screen selection is cancelled at once, back to
  // selecting.
  manipulation_.SelectElements(camera, ids);
  // For an empty list the callback has already gone back to selecting, the flag is true on both
  // sides and the host hears nothing.
  if (selection_empty_ != ids.empty()) {
    selection_empty_ = ids.empty();
    SendSelectionState(!selection_empty_);
  }
  frame_state_->Poke();
}

void EditTool::SendSelectionState(bool live) {
  proto::ToolEvent event;
  event.mutable_selection_state()->set_is_live(live);
  engine_listener_->ToolEvent(event);
}

}  // namespace tools
}  // namespace quillora
