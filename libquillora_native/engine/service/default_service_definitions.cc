/*
 * Assembles the list of definitions from which the engine's services are made. Each definition
 * names the type a service is found under and the services it needs, and builds it on request from
 * a Services object. Most entries use a generic template; the scene graph renderer and the line
 * modifier factory have definitions written out here. The rendering strategy passed in is stored
 * in the renderer's definition and picks the implementation when that is created. One events
 * object is made up front and shared under several interfaces.
 */
#include "engine/service/default_service_definitions.h"

#include <utility>

#include "engine/brushes/line_modifier.h"
#include "engine/camera/camera.h"
#include "engine/geometry/spatial/spatial_index_factory.h"
#include "engine/input/input_dispatch.h"
#include "engine/input/input_modeler.h"
#include "engine/processing/line_tool_data_sink.h"
#include "engine/processing/runner/task_runner.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/camera_controller/camera_controller.h"
#include "engine/camera_controller/pan_handler.h"
#include "engine/realtime/controller/tool_controller.h"
#include "engine/realtime/magic_eraser/magic_eraser.h"
#include "engine/root/root_renderer.h"
#include "engine/root/update_loop.h"
#include "engine/scene/events/public_events.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/page/page_properties_notifier.h"
#include "engine/settings/flags.h"
#include "engine/util/animation/animation_controller.h"
#include "engine/util/time/wall_clock.h"

namespace quillora {
namespace {

// The modifiers need only the page; the GL resources are listed so that the
// factory is made after them.
class LineModifierFactoryServiceDef : public TypedServiceDefinition<LineModifierFactory> {
 public:
  std::vector<std::type_index> Dependencies() const override {
    return {std::type_index(typeid(GLResourceManager)), std::type_index(typeid(PageBounds))};
  }
  std::type_index InterfaceType() const override {
    return std::type_index(typeid(LineModifierFactory));
  }
  std::shared_ptr<LineModifierFactory> Create(const Services& services) const override {
    return std::make_shared<LineModifierFactory>(services.GetShared<PageBounds>());
  }
};

// Builds the definition in place with the given constructor arguments and hands its ownership to
// the list.
template <typename Definition, typename... Args>
void AddDefinition(ServiceDefinitionList* list, Args&&... args) {
  list->Add(std::make_unique<Definition>(std::forward<Args>(args)...));
}

}  // namespace

// Keep this in step with the GetShared calls in Create: a service fetched there but missing here
// is not declared as having to exist first.
std::vector<std::type_index> SceneGraphRendererServiceDef::Dependencies() const {
  return {std::type_index(typeid(FrameState)), std::type_index(typeid(GLResourceManager)),
          std::type_index(typeid(input::InputDispatch)), std::type_index(typeid(SceneGraph)),
          std::type_index(typeid(WallClockInterface))};
}

std::shared_ptr<SceneGraphRenderer> SceneGraphRendererServiceDef::Create(
    const Services& services) const {
  SceneRendererDeps deps;
  deps.frame_state = services.GetShared<FrameState>();
  deps.resources = services.GetShared<GLResourceManager>();
  deps.input = services.GetShared<input::InputDispatch>();
  deps.graph = services.GetShared<SceneGraph>();
  deps.clock = services.GetShared<WallClockInterface>();
  // The concrete renderer depends on strategy_, so callers see only the SceneGraphRenderer
  // interface, and the shared pointer takes over the new object.
  return std::shared_ptr<SceneGraphRenderer>(CreateSceneGraphRenderer(strategy_, deps));
}

std::unique_ptr<ServiceDefinitionList> DefaultServiceDefinitions(RenderingStrategy strategy) {
  auto list = std::make_unique<ServiceDefinitionList>();
  // Made here rather than by a definition, because the next four entries must all lead to this one
  // object. With an instance for each interface, listeners registered on PublicEvents would miss
  // what is sent through the others.
  auto events = std::make_shared<PublicEvents>();
  AddDefinition<ExistingServiceDefinition<PublicEvents>>(list.get(), events);
  // The converted pointer shares ownership with `events`, so the object lives as long as a holder
  // of any of its interfaces.
  AddDefinition<ExistingServiceDefinition<IElementListener>>(
      list.get(), std::shared_ptr<IElementListener>(events));
  AddDefinition<ExistingServiceDefinition<IEngineListener>>(
      list.get(), std::shared_ptr<IEngineListener>(events));
  AddDefinition<ExistingServiceDefinition<IPagePropertiesListener>>(
      list.get(), std::shared_ptr<IPagePropertiesListener>(events));
  // The template arguments are the type to look up, the class to build, then the services it
  // depends on. The listener needed here is the events object registered above.
  AddDefinition<InterfaceServiceDefinition<PagePropertiesNotifier, PagePropertiesNotifier,
                                           IPagePropertiesListener>>(list.get());
  // IPlatform has no entry in this list, so whoever uses the list has to provide it. FrameState
  // does have one, but further down: an entry may depend on a later one, so position in the list
  // is not the order of creation.
  AddDefinition<
      InterfaceServiceDefinition<GLResourceManager, GLResourceManager, IPlatform, FrameState>>(
      list.get());
  // Page changes arrive through the notifier, which makes this the end of a chain from PageBounds
  // over PagePropertiesNotifier to the events object.
  AddDefinition<InterfaceServiceDefinition<PageBounds, PageBounds, PagePropertiesNotifier>>(
      list.get());
  AddDefinition<settings::FlagsServiceDefinition>(list.get());
  AddDefinition<
      InterfaceServiceDefinition<input::InputDispatch, input::InputDispatch, settings::Flags>>(
      list.get());
  AddDefinition<InterfaceServiceDefinition<Camera, Camera>>(list.get());
  AddDefinition<CameraControllerServiceDefinition>(list.get());
  // IEngineListener is again the shared events object, so FrameState depends on it without naming
  // PublicEvents.
  AddDefinition<InterfaceServiceDefinition<FrameState, FrameState, IPlatform, IEngineListener>>(
      list.get());
  AddDefinition<InterfaceServiceDefinition<AnimationController, AnimationController, FrameState>>(
      list.get());
  AddDefinition<SceneGraphServiceDefinition>(list.get());
  // The only entry that the strategy reaches directly; RootRenderer and UpdateLoop are affected
  // through their dependency on SceneGraphRenderer.
  AddDefinition<SceneGraphRendererServiceDef>(list.get(), strategy);
  AddDefinition<InterfaceServiceDefinition<LineToolDataSink, LineToolDataSink, SceneGraph,
                                           GLResourceManager, FrameState, ITaskRunner>>(list.get());
  AddDefinition<PanHandlerServiceDefinition>(list.get());
  AddDefinition<ToolControllerServiceDefinition>(list.get());
  AddDefinition<MagicEraserStylusHandlerServiceDefinition>(list.get());
  // Registered under the interface, so users have to ask for InputModeler and not for
  // PhysicsInputModeler.
  AddDefinition<InterfaceServiceDefinition<input::InputModeler, input::PhysicsInputModeler>>(
      list.get());
  AddDefinition<LineModifierFactoryServiceDef>(list.get());
  AddDefinition<
      InterfaceServiceDefinition<RootRenderer, RootRenderer, GLResourceManager, Camera, IPlatform,
                                 PageBounds, ToolController, SceneGraphRenderer>>(list.get());
  // The scene graph renderer and the update loop both name the interface, so a different clock can
  // be substituted in this one entry.
  AddDefinition<InterfaceServiceDefinition<WallClockInterface, WallClock>>(list.get());
  AddDefinition<InterfaceServiceDefinition<spatial::SpatialIndexFactoryInterface,
                                           spatial::SpatialIndexFactory, settings::Flags,
                                           ITaskRunner, GLResourceManager>>(list.get());
  AddDefinition<InterfaceServiceDefinition<ElementAnimationController, ElementAnimationController,
                                           AnimationController>>(list.get());
  // A new dependency of DefaultUpdateLoop has to be added to these arguments as well as to the
  // class.
  AddDefinition<InterfaceServiceDefinition<UpdateLoop, DefaultUpdateLoop, AnimationController,
                                           ITaskRunner, SceneGraph, ToolController,
                                           SceneGraphRenderer, Camera, WallClockInterface>>(
      list.get());
  // Last in the list although the data sink, the spatial index factory and the update loop above
  // need it. It needs FrameState in turn, so FrameState must not come to depend on ITaskRunner, or
  // the two would form a cycle.
  AddDefinition<InterfaceServiceDefinition<ITaskRunner, TaskRunner, FrameState>>(list.get());
  return list;
}

}  // namespace quillora
