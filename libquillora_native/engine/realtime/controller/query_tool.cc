/*
 * Turns a rectangle drag or tap into one event for the engine listener. OnInput notes where the
 * drag began, passes the input to the selector and, on an up, calls Report with the selection.
 * Report fills one item per element through WriteQueryItem, adds both end points and sends the
 * event synchronously.
 */
#include "engine/realtime/controller/query_tool.h"

#include <string>
#include <utility>

#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/log.h"
#include "proto/qengine.sx.h"

namespace quillora {

using input::InputData;

void WriteQueryItem(const SceneGraph& graph, ElementId id, const Camera& camera,
                    proto::ElementQueryItem* item) {
  item->set_uuid(graph.GetElementMetadata(id).uuid);
  util::WriteToProto(item->mutable_world_bounds(), graph.BoundsOf(std::vector<ElementId>{id}));
  OptimizedMesh* mesh = nullptr;
  // The URI field stays unset, not empty, when there is no mesh, texture or URI.
  if (graph.GetElement(id, camera, &mesh) && mesh->texture != nullptr &&
      !mesh->texture->uri.empty()) {
    item->set_texture_uri(mesh->texture->uri);
  }
}

// `selector_` is declared before `graph_`, so it is initialised while `graph` still holds its
// pointer; with the declarations swapped it would receive a null one.
QueryTool::QueryTool(std::shared_ptr<input::InputDispatch> dispatch,
                     std::shared_ptr<GLResourceManager> resources,
                     std::shared_ptr<IEngineListener> engine_listener,
                     std::shared_ptr<SceneGraph> graph)
    : Tool(input::kDefaultToolPriority),
      selector_(std::move(resources), graph, kSelectorColor, false),
      engine_listener_(std::move(engine_listener)),
      graph_(std::move(graph)) {
  RegisterForInput(std::move(dispatch));
}

QueryTool::~QueryTool() { QN_LOG(kLogCategoryTasksAndTools, "QueryTool dtor"); }

void QueryTool::Draw(const Camera& camera, double frame_time) { selector_.Draw(camera, frame_time); }

void QueryTool::Enable(bool enabled) {
  Tool::Enable(enabled);
  selector_.Reset();
}

int32_t QueryTool::OnInput(InputData& data, const Camera& camera) {
  // A second finger's down, not primary and with activeCount 2, leaves the start point alone.
  if (data.Get(input::TDown) && (data.Get(input::Primary) || data.activeCount == 1)) {
    down_pos_ = data.worldPos;
  }
  // The selector must see the up before its selection is read for the report.
  const int32_t result = selector_.OnInput(data, camera);
  if (data.Get(input::TUp)) Report(selector_.GetSelection(), down_pos_, data.worldPos, camera);
  return result;
}

void QueryTool::Report(const std::vector<ElementId>& ids, glm::vec2 down, glm::vec2 up,
                       const Camera& camera) {
  proto::ToolEvent event;
  proto::ElementQueryData* query = event.mutable_element_query_data();
  for (const ElementId id : ids) WriteQueryItem(*graph_, id, camera, query->add_items());
  query->mutable_end_position()->set_x(up.x);
  query->mutable_end_position()->set_y(up.y);
  query->mutable_start_position()->set_x(down.x);
  query->mutable_start_position()->set_y(down.y);
  engine_listener_->ToolEvent(event);
}

}  // namespace quillora
