/*
 * Checks the log name of each tool type and, through a real dispatch, that a disabled tool
 * receives no samples until it is enabled again.
 */
#include "engine/realtime/tool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/input_dispatch.h"

namespace quillora {
namespace {

TEST(ToolTypeTest, NamesOfEveryValue) {
  // Indexed by the enum's number, so the order matters; entries 4 and 8 are Query and Crop, which
  // have no log name.
  const char* const kNames[] = {"MinTool",       "Line",    "Edit",    "MagicEraser", "Unknown",
                                "NoTool",        "FilterChooser", "Pusher", "Unknown", "MaxTool"};
  for (int32_t v = 0; v < 10; ++v) {
    EXPECT_EQ(std::string(ToolTypeToString(static_cast<ToolType>(v))), kNames[v]) << v;
  }
  // -1 and 10 lie just outside the enum's range of 0 to 9.
  EXPECT_STREQ(ToolTypeToString(static_cast<ToolType>(-1)), "Unknown");
  EXPECT_STREQ(ToolTypeToString(static_cast<ToolType>(10)), "Unknown");
}

class CountingTool : public Tool {
 public:
  explicit CountingTool(std::shared_ptr<input::InputDispatch> dispatch)
      : Tool(input::kDefaultToolPriority) {
    RegisterForInput(std::move(dispatch));
  }
  void Draw(const Camera&, double) override {}
  int32_t OnInput(input::InputData&, const Camera&) override {
    // Counts each delivered sample, so zero proves that the dispatch skipped the tool.
    ++inputs;
    return input::Pass;
  }
  int inputs = 0;
};

TEST(ToolTest, ADisabledToolRefusesInputUntilEnabled) {
  auto dispatch = std::make_shared<input::InputDispatch>(nullptr);
  CountingTool tool(dispatch);
  Camera camera;
  input::InputData d;
  d.id = 1;
  d.flags = input::TDown | input::InContact;
  EXPECT_TRUE(tool.IsEnabled());
  EXPECT_FALSE(tool.RefusesInput());
  tool.Enable(false);
  EXPECT_FALSE(tool.IsEnabled());
  EXPECT_TRUE(tool.RefusesInput());
  dispatch->Dispatch(camera, d);
  // The up is sent while the tool is still disabled, so the first finger's stream is over before
  // the tool is enabled.
  d.flags = input::TUp;
  d.time = 1;
  dispatch->Dispatch(camera, d);
  EXPECT_EQ(tool.inputs, 0);
  tool.Enable(true);
  EXPECT_FALSE(tool.RefusesInput());
  // A new id starts a fresh stream, and the count of 1 can come only from this down.
  d.id = 2;
  d.flags = input::TDown | input::InContact;
  dispatch->Dispatch(camera, d);
  EXPECT_EQ(tool.inputs, 1);
}

}  // namespace
}  // namespace quillora
