// Makes every tool from the engine's services and installs it in the tool
// controller, in the start-up order, then selects the line tool.
#ifndef ENGINE_REALTIME_CONTROLLER_TOOL_INSTALLER_H_
#define ENGINE_REALTIME_CONTROLLER_TOOL_INSTALLER_H_

#include "engine/realtime/controller/tool_controller.h"
#include "engine/service/service.h"

namespace quillora {

// Needs the input dispatch, GL resources, line-tool data sink, input
// modeller, line modifier factory, page bounds, engine listener, scene
// graph, flags, frame state, animation controller, scene renderer, wall
// clock, camera controller and camera services (a missing one is a fatal
// report of the registry).
void InstallTools(const Services& services, ToolController* controller);

}  // namespace quillora

#endif  // ENGINE_REALTIME_CONTROLLER_TOOL_INSTALLER_H_
