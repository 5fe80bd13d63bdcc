/*
 * Gives tool types their log names and ties a tool's enabled state to whether it refuses input.
 */
#include "engine/realtime/tool.h"

namespace quillora {

const char* ToolTypeToString(ToolType type) {
  switch (type) {
    case ToolType::MinTool:
      return "MinTool";
    case ToolType::Line:
      return "Line";
    case ToolType::Edit:
      return "Edit";
    case ToolType::MagicEraser:
      return "MagicEraser";
    case ToolType::NoTool:
      return "NoTool";
    case ToolType::FilterChooser:
      return "FilterChooser";
    case ToolType::Pusher:
      return "Pusher";
    case ToolType::MaxTool:
      return "MaxTool";
    default:
      return "Unknown";
  }
}

void Tool::Enable(bool enabled) {
  enabled_ = enabled;
  // An override of Enable has to call this base, or a disabled tool would go on accepting input.
  SetRefusesInput(!enabled);
}

}  // namespace quillora
