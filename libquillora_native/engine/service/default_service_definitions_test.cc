/*
 * Checks the engine's default service list both as bare definitions and as the registry of a built
 * engine. The definition tests sort the list into creation stages without making a service, and
 * must add a platform of their own to make the list complete. The engine tests look services up
 * through the root controller and compare the objects behind the interfaces. Stage contents and
 * counts are pinned exactly, so a new service or a changed dependency shows up here first.
 */
#include "engine/service/default_service_definitions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/brushes/line_modifier.h"
#include "engine/geometry/spatial/spatial_index_factory_interface.h"
#include "engine/input/input_modeler.h"
#include "engine/processing/line_tool_data_sink.h"
#include "engine/realtime/magic_eraser/magic_eraser.h"
#include "engine/public/testing/engine_fixture.h"
#include "engine/rendering/compositing/direct_renderer.h"
#include "engine/rendering/compositing/triple_buffered_renderer.h"
#include "engine/scene/events/public_events.h"
#include "engine/scene/page/page_properties_notifier.h"
#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::EngineTest;
using testing::ReportCapture;
using Stage = std::set<std::type_index>;

// Expands to one type_index per template argument. A set compares equal whatever order the types
// are written in, which matters because the order inside a creation stage comes from hash
// iteration.
template <typename... T>
Stage StageOf() {
  return {std::type_index(typeid(T))...};
}

std::unique_ptr<ServiceDefinitionList> DefinitionsWithPlatform() {
  auto list = DefaultServiceDefinitions(RenderingStrategy::Direct);
  // The host is stored under IPlatform, not under its concrete type, since dependencies are
  // matched by the exact interface type.
  list->Add(std::make_unique<ExistingServiceDefinition<IPlatform>>(
      std::make_shared<testing::RecordingHost>()));
  return list;
}

TEST(DefaultServiceDefinitionsTest, SevenCreationStages) {
  const auto list = DefinitionsWithPlatform();
  // The seven stages below hold 8, 3, 5, 4, 2, 4 and 2 types, which add up to 28.
  EXPECT_EQ(list->size(), 28u);
  std::vector<Stage> stages;
  for (const auto& stage : list->CreationStages()) stages.emplace_back(stage.begin(), stage.end());
  // A service lands in the first stage after its last dependency. The first set therefore holds
  // the services that declare no dependencies, and a type that has to move to a later set has
  // gained a dependency or has one that moved.
  const std::vector<Stage> expected = {
      StageOf<PublicEvents, IElementListener, IEngineListener, IPagePropertiesListener, IPlatform,
              Camera, input::InputModeler, WallClockInterface>(),
      StageOf<PagePropertiesNotifier, settings::Flags, FrameState>(),
      StageOf<PageBounds, input::InputDispatch, GLResourceManager, AnimationController,
              ITaskRunner>(),
      StageOf<LineModifierFactory, spatial::SpatialIndexFactoryInterface,
              ElementAnimationController, CameraController>(),
      StageOf<SceneGraph, PanHandler>(),
      StageOf<SceneGraphRenderer, LineToolDataSink, ToolController, MagicEraserStylusHandler>(),
      StageOf<RootRenderer, UpdateLoop>(),
  };
  EXPECT_EQ(stages, expected);
}

TEST(DefaultServiceDefinitionsDeathTest, WithoutThePlatformTheChainCannotBeSatisfied) {
  // With no definition for IPlatform, a pass comes up in which nothing is ready. CreationStages
  // then returns no stages, which CreateServices turns into the fatal report and exit code 1.
  EXPECT_EXIT(
      {
        ReportCapture capture;
        DefaultServiceDefinitions(RenderingStrategy::TripleBuffered)->CreateServices();
      },
      ::testing::ExitedWithCode(1), "Could not satisfy service dependency chain.");
}

class ServiceListTest : public EngineTest {};

// Four of the 28 interface types, PublicEvents and its three listener interfaces, lead to one
// object, so 28 - 3 = 25 distinct objects remain.
TEST_F(ServiceListTest, TwentyEightInterfacesTwentyFiveObjects) {
  MakeEngine();
  const Services& services = engine_->root_controller().services();
  EXPECT_EQ(services.size(), 28u);
  auto* events = services.Get<PublicEvents>();
  // Each listener base can sit at its own offset inside the events object, so the expected pointer
  // is converted to the same interface before the two are compared.
  EXPECT_EQ(services.Get<IElementListener>(), static_cast<IElementListener*>(events));
  EXPECT_EQ(services.Get<IEngineListener>(), static_cast<IEngineListener*>(events));
  EXPECT_EQ(services.Get<IPagePropertiesListener>(), static_cast<IPagePropertiesListener*>(events));
  // The platform is the host.
  EXPECT_EQ(services.Get<IPlatform>(), static_cast<IPlatform*>(host_.get()));
  // The fake clock slotted in by Add replaced the wall clock.
  EXPECT_EQ(services.Get<WallClockInterface>(), clock_.get());
  // The camera that the root controller reshapes is the registered one.
  engine_->root_controller().Reshape(321, 123);
  EXPECT_EQ(services.Get<Camera>()->ScreenDim(), glm::ivec2(321, 123));

  // One type per expected object. The three listener interfaces are left out because the checks
  // above already tie them to the PublicEvents object.
  const std::vector<std::type_index> others = {typeid(PublicEvents),
                                               typeid(IPlatform),
                                               typeid(PagePropertiesNotifier),
                                               typeid(GLResourceManager),
                                               typeid(PageBounds),
                                               typeid(settings::Flags),
                                               typeid(input::InputDispatch),
                                               typeid(Camera),
                                               typeid(CameraController),
                                               typeid(FrameState),
                                               typeid(AnimationController),
                                               typeid(SceneGraph),
                                               typeid(SceneGraphRenderer),
                                               typeid(LineToolDataSink),
                                               typeid(PanHandler),
                                               typeid(ToolController),
                                               typeid(MagicEraserStylusHandler),
                                               typeid(input::InputModeler),
                                               typeid(LineModifierFactory),
                                               typeid(RootRenderer),
                                               typeid(WallClockInterface),
                                               typeid(spatial::SpatialIndexFactoryInterface),
                                               typeid(ElementAnimationController),
                                               typeid(UpdateLoop),
                                               typeid(ITaskRunner)};
  // Equal addresses collapse in the set, so a size of 25 means that no two of the listed types
  // gave the same pointer.
  std::set<const void*> objects;
  for (const std::type_index& type : others) objects.insert(services.GetShared(type).get());
  EXPECT_EQ(objects.size(), 25u);
}

TEST_F(ServiceListTest, RenderingStrategies) {
  struct Case {
    int32_t strategy;
    bool direct;
    bool logged;
  };
  // Strategy 1 gives the triple-buffered renderer and 2 the direct one, both without a message.
  // The values on either side, 0 and 3, fall back to the triple-buffered renderer and log that
  // they did.
  const Case cases[] = {{1, false, false}, {2, true, false}, {0, false, true}, {3, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strategy);
    // The capture starts before the engine is built, so that a message logged during construction
    // is collected too.
    ReportCapture capture;
    QEngine engine(host_, testing::Viewport(kSize, kSize, 160), 1, c.strategy);
    SceneGraphRenderer* renderer = engine.root_controller().services().Get<SceneGraphRenderer>();
    EXPECT_EQ(dynamic_cast<DirectRenderer*>(renderer) != nullptr, c.direct);
    EXPECT_EQ(dynamic_cast<TripleBufferedRenderer*>(renderer) != nullptr, !c.direct);
    // Other lines may be captured as well, so the loop looks for one exact text, for strategy 3
    // "Unrecognized renderer: 3, using TripleBufferedRenderer."
    bool logged = false;
    for (const std::string& line : capture.TakeTexts()) {
      logged |= line == "Unrecognized renderer: " + std::to_string(c.strategy) +
                            ", using TripleBufferedRenderer.";
    }
    EXPECT_EQ(logged, c.logged);
  }
}

// A type local to this test cannot have been registered, so its lookup has to fail. The threadsafe
// style makes the child process run this test again from its start, engine included, instead of
// carrying on from a fork of a process that may have threads.
TEST_F(ServiceListTest, MissingServiceEndsTheProcess) {
  MakeEngine();
  struct NeverRegistered {};
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        ReportCapture capture;
        engine_->root_controller().services().Get<NeverRegistered>();
      },
      ::testing::ExitedWithCode(1), "service lookup of .*NeverRegistered.* failed");
}

}  // namespace
}  // namespace quillora
