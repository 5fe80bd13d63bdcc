/*
 * Lets a finger push a single element: a selector looks for one that the predicate accepts, and an
 * inner manipulation tool then moves it. Whether the manipulator is enabled is the state that
 * decides who gets a sample, and the one that completes the selection goes to both. Reset brings
 * everything back to searching, whether the gesture ended, was cancelled or was a tap.
 */
#include "engine/realtime/pusher/pusher_tool.h"

#include <utility>

#include "engine/realtime/controller/query_tool.h"

namespace quillora {
namespace tools {

using input::InputData;

SingleElementManipulationToolRenderer::SingleElementManipulationToolRenderer(
    std::shared_ptr<SceneGraph> graph, std::shared_ptr<GLResourceManager> resources)
    : graph_(std::move(graph)), element_renderer_(std::move(resources)) {}

void SingleElementManipulationToolRenderer::Draw(const Camera& camera,
                                                 const glm::mat4& manipulation,
                                                 FrameTimeS time) {
  if (has_element_) element_renderer_.Draw(element_, *graph_, camera, time, manipulation);
}

void SingleElementManipulationToolRenderer::SetSelection(const Camera& /*camera*/,
                                                         const std::vector<ElementId>& ids,
                                                         const rect& /*visible_bounds*/) {
  // An empty list drops the element, and Draw then does nothing; of a longer list only the first
  // element is drawn.
  has_element_ = !ids.empty();
  if (has_element_) element_ = ids.front();
}

PusherTool::PusherTool(std::shared_ptr<input::InputDispatch> dispatch,
                       std::shared_ptr<SceneGraph> graph, std::shared_ptr<settings::Flags> flags,
                       std::shared_ptr<IEngineListener> engine_listener,
                       std::shared_ptr<FrameState> frame_state,
                       std::shared_ptr<GLResourceManager> resources)
    : Tool(input::kPusherToolPriority),
      graph_(graph),
      engine_listener_(std::move(engine_listener)),
      selector_(graph) {
  // The null dispatch and the false leave input to OnInput below, which passes samples on only
  // after an element is found.
  manipulator_ = std::make_unique<ElementManipulationTool>(
      nullptr, graph, std::move(flags), false, [this] { Reset(); },
      [this](const Camera& camera) {
        SendQueryData(camera);
        Reset();
      },
      std::make_unique<SingleElementManipulationToolRenderer>(graph, std::move(resources)));
  // Tools start enabled; this one only while it holds an element.
  manipulator_->Enable(false);
  manipulator_->set_require_hit_to_start(false);
  // The raw pointer stays valid because graph_ shares ownership of the graph for as long as this
  // tool lives.
  selector_.set_predicate([graph = graph_.get()](const ElementId& id) {
    return graph->GetElementMetadata(id).attributes.pushable_a;
  });
  RegisterForInput(std::move(dispatch));
  frame_state->RegisterListener(this);
}

void PusherTool::SetPusherToolParams(const proto::PusherToolParams& params) {
  // Replaces the constructor's default predicate. The params are captured by value, so later
  // changes by the caller have no effect; with both kinds disallowed no element is accepted.
  selector_.set_predicate([graph = graph_.get(), params](const ElementId& id) {
    const ElementAttributes attributes = graph->GetElementMetadata(id).attributes;
    return (params.allow_pushable_a() && attributes.pushable_a) ||
           (params.allow_pushable_b() && attributes.pushable_b);
  });
}

void PusherTool::DrawOverlay(const Camera& camera, double frame_time) {
  manipulator_->Draw(camera, frame_time);
}

void PusherTool::Update(const Camera& camera, double frame_time) {
  manipulator_->Update(camera, frame_time);
}

void PusherTool::Enable(bool enabled) {
  // Reset must come before the flag changes: when the tool is being disabled, SendPositionUpdate
  // still needs IsEnabled() to be true to report the end of the push.
  Reset();
  Tool::Enable(enabled);
}

void PusherTool::Reset() {
  // Disabling first commits a pending move. The selector is reset last because the update takes
  // the element's uuid from its selection.
  manipulator_->Enable(false);
  touches_.clear();
  SendPositionUpdate();  // without points: the push has ended
  selector_.Reset();
}

int32_t PusherTool::OnInput(InputData& data, const Camera& camera) {
  int32_t result = input::Pass;
  if (!manipulator_->IsEnabled()) {
    result = selector_.OnInput(data, camera);
    if (selector_.HasSelection()) {
      // Enabling clears the manipulator's selection, so it has to happen before SelectElements. An
      // element with no visible part is cancelled at once, and that callback runs Reset and
      // disables the manipulator again, which is why IsEnabled() is asked a second time below.
      manipulator_->Enable(true);
      manipulator_->SelectElements(camera, selector_.GetSelection());
    }
  }
  // Still searching: whatever the selector made of the sample.
  if (!manipulator_->IsEnabled()) return result;
  if (data.Get(input::InContact)) {
    touches_[data.id] = data.screenPos;
  } else {
    touches_.erase(data.id);
  }
  result = manipulator_->OnInput(data, camera);
  // A tap or cancel has already run Reset from inside OnInput. Running it again sends no second
  // event, since the selector is empty by then.
  if (!manipulator_->manipulating()) Reset();
  return result;
}

void PusherTool::SendPositionUpdate() {
  if (!IsEnabled() || !selector_.HasSelection()) return;
  proto::ToolEvent event;
  proto::PusherPositionUpdate* update = event.mutable_pusher_position_update();
  update->set_uuid(graph_->UUIDFromElementId(selector_.GetSelection().front()));
  for (const auto& touch : touches_) {
    proto::Point* point = update->add_positions();
    point->set_x(touch.second.x);
    point->set_y(touch.second.y);
  }
  engine_listener_->ToolEvent(event);
}

void PusherTool::SendQueryData(const Camera& camera) {
  // The tap callback calls this before Reset, while the selector still holds the element.
  if (!selector_.HasSelection()) return;
  proto::ToolEvent event;
  WriteQueryItem(*graph_, selector_.GetSelection().front(), camera,
                 event.mutable_element_query_data()->add_items());
  engine_listener_->ToolEvent(event);
}

}  // namespace tools
}  // namespace quillora
