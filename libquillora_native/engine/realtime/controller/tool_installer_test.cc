#include "engine/realtime/controller/tool_installer.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>

#include "engine/brushes/line_modifier.h"
#include "engine/input/input_modeler.h"
#include "engine/realtime/controller/null_tool.h"
#include "engine/realtime/controller/query_tool.h"
#include "engine/realtime/line_tool.h"
#include "engine/realtime/testing/recording_line_sink.h"
#include "engine/realtime/testing/tool_fixture.h"

namespace quillora {
namespace {

// Only the one-finger switch matters here.
class RecordingPanHandler : public PanHandler {
 public:
  void SetOneFingerPanEnabled(bool enabled) override { one_finger = enabled; }
  int32_t OnInput(input::InputData&, const Camera&) override { return input::Pass; }
  bool one_finger = false;
};

class ToolInstallerTest : public testing::ToolTest {
 protected:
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
  auto pan = std::make_shared<RecordingPanHandler>();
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
  controller.SetToolType(ToolType::NoTool);
  EXPECT_NE(dynamic_cast<NullTool*>(controller.GetActiveTool()), nullptr);
  EXPECT_FALSE(query->IsEnabled());
  EXPECT_TRUE(pan->one_finger);
}

}  // namespace
}  // namespace quillora
