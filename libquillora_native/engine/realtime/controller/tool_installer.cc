/*
 * Builds the engine's tools from its services, hands each to the controller and then selects the
 * line tool. Services needed by several tools are fetched once at the top, and most of the rest at
 * the tool that takes them. Each tool passes to the controller as a unique_ptr, while the services
 * stay shared between tools.
 */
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

// `controller` must not be null. The null tool is not added here, because the controller's
// constructor installs it. A type that already has a tool keeps it, so a second call would build
// new tools only for AddTool to destroy them.
void InstallTools(const Services& services, ToolController* controller) {
  const auto dispatch = services.GetShared<input::InputDispatch>();
  const auto resources = services.GetShared<GLResourceManager>();
  const auto graph = services.GetShared<SceneGraph>();
  const auto flags = services.GetShared<settings::Flags>();
  const auto engine_listener = services.GetShared<IEngineListener>();
  const auto frame_state = services.GetShared<FrameState>();
  const auto animations = services.GetShared<AnimationController>();
  controller->AddTool(
      ToolType::Line,
      std::make_unique<LineTool>(dispatch, resources, services.GetShared<LineToolDataSink>(),
                                 services.GetShared<input::InputModeler>(),
                                 services.GetShared<LineModifierFactory>(),
                                 services.GetShared<PageBounds>()));
  // QueryTool registers for input in its constructor; AddTool then disables it until it is
  // selected.
  controller->AddTool(ToolType::Query,
                      std::make_unique<QueryTool>(dispatch, resources, engine_listener, graph));
  // IsSelectionLive asks the tool under this type, and reports false if it does not implement
  // LiveSelectionSource.
  controller->AddTool(ToolType::Edit, std::make_unique<tools::EditTool>(
                                          dispatch, graph, flags, resources, engine_listener,
                                          frame_state, services.GetShared<SceneGraphRenderer>(),
                                          services.GetShared<WallClockInterface>()));
  controller->AddTool(ToolType::MagicEraser, std::make_unique<MagicEraser>(dispatch, graph, false));
  controller->AddTool(ToolType::FilterChooser,
                      std::make_unique<FilterChooserTool>(dispatch, resources, animations));
  controller->AddTool(ToolType::Pusher,
                      std::make_unique<tools::PusherTool>(dispatch, graph, flags, engine_listener,
                                                          frame_state, resources));
  // CommitCrop looks up this type and needs a CropCommitTarget; any other tool here would only get
  // an error logged.
  controller->AddTool(ToolType::Crop, std::make_unique<tools::CropTool>(
                                          dispatch, services.GetShared<CameraController>(),
                                          services.GetShared<Camera>(),
                                          services.GetShared<PageBounds>(), resources, animations));
  // This has to follow the line tool's AddTool, or the type would be refused and the null tool
  // would stay selected. In read-only mode the selection is stored, but the line tool is enabled
  // only once the flag is cleared.
  controller->SetToolType(ToolType::Line);
}

}  // namespace quillora
