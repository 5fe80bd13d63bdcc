// The interface of every interactive mode of the engine. A tool is drawn by
// the frame (before the scene, after it, and last as an overlay) and takes
// input through its input-handler part; the controller switches tools by
// enabling one and disabling the others.
#ifndef ENGINE_REALTIME_TOOL_H_
#define ENGINE_REALTIME_TOOL_H_

#include <cstdint>

#include <glm/vec4.hpp>

#include "engine/camera/camera.h"
#include "engine/input/input_handler.h"
#include "engine/rendering/drawable/drawable.h"

namespace quillora {

enum class ToolType : int32_t {
  MinTool = 0,
  Line = 1,
  Edit = 2,
  MagicEraser = 3,
  Query = 4,
  NoTool = 5,
  FilterChooser = 6,
  Pusher = 7,
  Crop = 8,
  MaxTool = 9,
};

// The log name of a tool type; "Unknown" for the query and crop tools and
// any value outside the table.
const char* ToolTypeToString(ToolType type);

class Tool : public IDrawable, public input::InputHandler {
 public:
  explicit Tool(int32_t priority) : input::InputHandler(priority) {}

  // Draw (from IDrawable) runs after the scene, before the page border.
  virtual void DrawBeforeScene(const Camera& /*camera*/, double /*frame_time*/) {}
  virtual void DrawOverlay(const Camera& /*camera*/, double /*frame_time*/) {}
  virtual void SetColor(glm::vec4 /*rgba*/) {}
  // Every frame, for every installed tool.
  virtual void Update(const Camera& /*camera*/, double /*frame_time*/) {}
  virtual bool IsEnabled() const { return enabled_; }
  // Every tool keeps the rule of this base: enabled, and refusing input
  // exactly while disabled.
  virtual void Enable(bool enabled);

 protected:
  bool enabled_ = true;
};

}  // namespace quillora

#endif  // ENGINE_REALTIME_TOOL_H_
