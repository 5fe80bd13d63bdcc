#include "engine/realtime/controller/tool_installer.h"

#include <memory>
#include <typeindex>

#include "engine/brushes/line_modifier.h"
#include "engine/input/input_dispatch.h"
#include "engine/input/input_modeler.h"
#include "engine/processing/line_tool_data_sink.h"
#include "engine/public/listeners.h"
#include "engine/realtime/controller/query_tool.h"
#include "engine/realtime/line_tool.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/page/page_bounds.h"

namespace quillora {

namespace {

template <typename T>
std::shared_ptr<T> Shared(const Services& services) {
  return std::static_pointer_cast<T>(services.GetShared(std::type_index(typeid(T))));
}

}  // namespace

void InstallTools(const Services& services, ToolController* controller) {
  const auto dispatch = Shared<input::InputDispatch>(services);
  const auto resources = Shared<GLResourceManager>(services);
  const auto graph = Shared<SceneGraph>(services);
  controller->AddTool(ToolType::Line,
                      std::make_unique<LineTool>(dispatch, resources,
                                                 Shared<LineToolDataSink>(services),
                                                 Shared<input::InputModeler>(services),
                                                 Shared<LineModifierFactory>(services),
                                                 Shared<PageBounds>(services)));
  controller->AddTool(ToolType::Query, std::make_unique<QueryTool>(
                                           dispatch, resources, Shared<IEngineListener>(services),
                                           graph));
  controller->SetToolType(ToolType::Line);
}

}  // namespace quillora
