#include "engine/realtime/controller/tool_installer.h"

#include <memory>
#include <typeindex>

#include "engine/brushes/line_modifier.h"
#include "engine/camera_controller/camera_controller.h"
#include "engine/input/input_dispatch.h"
#include "engine/input/input_modeler.h"
#include "engine/processing/line_tool_data_sink.h"
#include "engine/public/listeners.h"
#include "engine/realtime/controller/query_tool.h"
#include "engine/realtime/edit/crop_tool.h"
#include "engine/realtime/edit/edit_tool.h"
#include "engine/realtime/filter_chooser/filter_chooser_tool.h"
#include "engine/realtime/line_tool.h"
#include "engine/realtime/magic_eraser/magic_eraser.h"
#include "engine/realtime/pusher/pusher_tool.h"
#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/settings/flags.h"
#include "engine/util/animation/animation_controller.h"
#include "engine/util/time/wall_clock.h"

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
  const auto flags = Shared<settings::Flags>(services);
  const auto engine_listener = Shared<IEngineListener>(services);
  const auto frame_state = Shared<FrameState>(services);
  const auto animations = Shared<AnimationController>(services);
  controller->AddTool(ToolType::Line,
                      std::make_unique<LineTool>(dispatch, resources,
                                                 Shared<LineToolDataSink>(services),
                                                 Shared<input::InputModeler>(services),
                                                 Shared<LineModifierFactory>(services),
                                                 Shared<PageBounds>(services)));
  controller->AddTool(ToolType::Query,
                      std::make_unique<QueryTool>(dispatch, resources, engine_listener, graph));
  controller->AddTool(ToolType::Edit,
                      std::make_unique<tools::EditTool>(
                          dispatch, graph, flags, resources, engine_listener, frame_state,
                          Shared<SceneGraphRenderer>(services),
                          Shared<WallClockInterface>(services)));
  controller->AddTool(ToolType::MagicEraser, std::make_unique<MagicEraser>(dispatch, graph, false));
  controller->AddTool(ToolType::FilterChooser,
                      std::make_unique<FilterChooserTool>(dispatch, resources, animations));
  controller->AddTool(ToolType::Pusher,
                      std::make_unique<tools::PusherTool>(dispatch, graph, flags, engine_listener,
                                                          frame_state, resources));
  controller->AddTool(ToolType::Crop,
                      std::make_unique<tools::CropTool>(
                          dispatch, Shared<CameraController>(services), Shared<Camera>(services),
                          Shared<PageBounds>(services), resources, animations));
  controller->SetToolType(ToolType::Line);
}

}  // namespace quillora
