/*
 * Fills a service registry by hand, lets InstallTools build the tools from it and checks the
 * result through the controller. Services are filed by type; the test then selects one tool type
 * after another and identifies the active tool with dynamic_cast. Pointers to the line and query
 * tools are kept, because selecting another tool has to switch the previous one off. A recording
 * pan handler follows one-finger panning, which is expected off with the line tool and on with no
 * tool.
 */
#include "engine/realtime/controller/tool_installer.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>

#include "engine/brushes/line_modifier.h"
#include "engine/input/input_modeler.h"
#include "engine/camera_controller/camera_controller.h"
#include "engine/realtime/controller/null_tool.h"
#include "engine/realtime/controller/query_tool.h"
#include "engine/realtime/edit/crop_tool.h"
#include "engine/realtime/edit/edit_tool.h"
#include "engine/realtime/filter_chooser/filter_chooser_tool.h"
#include "engine/realtime/line_tool.h"
#include "engine/realtime/magic_eraser/magic_eraser.h"
#include "engine/realtime/pusher/pusher_tool.h"
#include "engine/realtime/testing/recording_line_sink.h"
#include "engine/realtime/testing/tool_world_fixture.h"

namespace quillora {
namespace {

// Only the one-finger switch matters here.
class RecordingPanHandler : public PanHandler {
 public:
  void SetOneFingerPanEnabled(bool enabled) override { one_finger = enabled; }
  int32_t OnInput(input::InputData&, const Camera&) override { return input::Pass; }
  bool one_finger = false;
};

class ToolInstallerTest : public testing::ToolWorldTest {
 protected:
  // The key is the static type T, so a service wanted under its interface needs T spelled out at
  // the call. Add<IEngineListener>(host_) files the host as IEngineListener; with T deduced it
  // would be filed under the host's own class instead.
  template <typename T>
  void Add(std::shared_ptr<T> service) {
    services_.Add(std::type_index(typeid(T)), std::move(service));
  }

  Services services_;
};

TEST_F(ToolInstallerTest, InstallsTheToolsAndSelectsTheLineTool) {
  auto page = std::make_shared<PageBounds>(std::make_shared<PagePropertiesNotifier>(host_));
  Add(dispatch_);
  Add(resources_);
  Add(graph_);
  Add<LineToolDataSink>(std::make_shared<RecordingLineSink>());
  Add<input::InputModeler>(std::make_shared<input::PhysicsInputModeler>());
  Add(std::make_shared<LineModifierFactory>(page));
  Add(page);
  Add<IEngineListener>(host_);
  Add(flags_);
  Add(frame_state_);
  Add(animations_);
  Add<WallClockInterface>(clock_);
  Add(MakeSceneRenderer());
  auto view = std::make_shared<Camera>();
  Add(view);
  Add<CameraController>(
      std::make_shared<DefaultCameraController>(view, page, frame_state_, dispatch_, animations_));
  auto pan = std::make_shared<RecordingPanHandler>();
  // Starts at the opposite of the value expected below, so the check after InstallTools passes
  // only if the controller really switched one-finger panning off.
  pan->one_finger = true;
  ToolController controller(pan, flags_);

  InstallTools(services_, &controller);
  EXPECT_EQ(controller.tool_type(), ToolType::Line);
  auto* line = dynamic_cast<LineTool*>(controller.GetActiveTool());
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->IsEnabled());
  EXPECT_TRUE(line->registered());
  EXPECT_FALSE(pan->one_finger);

  controller.SetToolType(ToolType::Query);
  auto* query = dynamic_cast<QueryTool*>(controller.GetActiveTool());
  ASSERT_NE(query, nullptr);
  EXPECT_TRUE(query->IsEnabled());
  EXPECT_TRUE(query->registered());
  EXPECT_FALSE(line->IsEnabled());
  // The other tools are in their places, switched off until selected.
  struct Row {
    ToolType type;
    bool (*is_expected)(Tool*);
  };
  const Row rows[] = {
      {ToolType::Edit, [](Tool* t) { return dynamic_cast<tools::EditTool*>(t) != nullptr; }},
      {ToolType::MagicEraser, [](Tool* t) { return dynamic_cast<MagicEraser*>(t) != nullptr; }},
      {ToolType::FilterChooser,
       [](Tool* t) { return dynamic_cast<FilterChooserTool*>(t) != nullptr; }},
      {ToolType::Pusher, [](Tool* t) { return dynamic_cast<tools::PusherTool*>(t) != nullptr; }},
      {ToolType::Crop, [](Tool* t) { return dynamic_cast<tools::CropTool*>(t) != nullptr; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToolTypeToString(row.type));
    // Asserted rather than expected, since the pointer from GetActiveTool is dereferenced a few
    // lines below.
    ASSERT_TRUE(controller.HasTool(row.type));
    controller.SetToolType(row.type);
    Tool* tool = controller.GetActiveTool();
    EXPECT_TRUE(row.is_expected(tool));
    EXPECT_TRUE(tool->IsEnabled());
    EXPECT_FALSE(query->IsEnabled());
  }
  // The crop tool, last in the table, is active here, and the edit tool was selected and left
  // without any input.
  EXPECT_FALSE(controller.IsSelectionLive());
  controller.SetToolType(ToolType::NoTool);
  // A dynamic_cast of a null pointer gives null too, so this also shows that NoTool yields a real
  // object to call and not a null pointer.
  EXPECT_NE(dynamic_cast<NullTool*>(controller.GetActiveTool()), nullptr);
  EXPECT_FALSE(query->IsEnabled());
  EXPECT_TRUE(pan->one_finger);
}

}  // namespace
}  // namespace quillora
