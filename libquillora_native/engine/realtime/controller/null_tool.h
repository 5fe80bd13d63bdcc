// The tool of "no tool": active while nothing may be edited. It draws
// nothing, is never enabled and never registers for input.
#ifndef ENGINE_REALTIME_CONTROLLER_NULL_TOOL_H_
#define ENGINE_REALTIME_CONTROLLER_NULL_TOOL_H_

#include "engine/realtime/tool.h"

namespace quillora {

class NullTool : public Tool {
 public:
  NullTool() : Tool(input::kDefaultToolPriority) { enabled_ = false; }

  void Draw(const Camera& /*camera*/, double /*frame_time*/) override {}
  bool IsEnabled() const override { return false; }
  void Enable(bool /*enabled*/) override {}
  int32_t OnInput(input::InputData& /*data*/, const Camera& /*camera*/) override {
    return input::Refuse;
  }
};

}  // namespace quillora

#endif  // ENGINE_REALTIME_CONTROLLER_NULL_TOOL_H_
