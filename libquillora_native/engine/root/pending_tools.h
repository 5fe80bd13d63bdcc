// Interim forms of the tool services until the tools and gestures land: the
// tool controller with its null tool, and camera control, panning and the
// stylus eraser reduced to what the frame calls. Replaced whole by the real
// services.
#ifndef ENGINE_ROOT_PENDING_TOOLS_H_
#define ENGINE_ROOT_PENDING_TOOLS_H_

#include <map>
#include <memory>

#include "engine/camera/camera.h"
#include "engine/input/input_dispatch.h"
#include "engine/realtime/tool.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/settings/flags.h"
#include "engine/util/animation/animation_controller.h"

namespace quillora {

class CameraController {
 public:
  virtual ~CameraController() = default;
  virtual void SetMargins(float top, float bottom, float left, float right) = 0;
  virtual void SetPadding(float padding) = 0;
  virtual void SetCameraPosition(const rect& position) = 0;
};

// Shows the requested rect while there is a page.
class DefaultCameraController : public CameraController {
 public:
  // The camera and the page are kept; the unnamed arguments are not used.
  DefaultCameraController(std::shared_ptr<Camera> camera, std::shared_ptr<PageBounds> page,
                          std::shared_ptr<FrameState>, std::shared_ptr<input::InputDispatch>,
                          std::shared_ptr<AnimationController>)
      : camera_(std::move(camera)), page_(std::move(page)) {}
  // Margins and padding are stored for the accessors; SetCameraPosition does not take them into
  // account.
  void SetMargins(float top, float bottom, float left, float right) override {
    margins_ = {top, bottom, left, right};
  }
  void SetPadding(float padding) override { padding_ = padding; }
  void SetCameraPosition(const rect& position) override {
    // Without a page the request is dropped and the camera keeps its window.
    if (page_->HasPage()) camera_->SetWorldWindow(position);
  }
  const Margins& margins() const { return margins_; }
  float padding() const { return padding_; }

 private:
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<PageBounds> page_;
  Margins margins_;
  float padding_ = 0.1f;
};

class PanHandler {
 public:
  virtual ~PanHandler() = default;
  virtual void SetOneFingerPanEnabled(bool enabled) = 0;
};

class DefaultPanHandler : public PanHandler {
 public:
  DefaultPanHandler(std::shared_ptr<input::InputDispatch>, std::shared_ptr<Camera>,
                    std::shared_ptr<settings::Flags>, std::shared_ptr<CameraController>) {}
  // Records the setting without acting on it. ToolController's constructor turns it on at once,
  // because it starts with NoTool.
  void SetOneFingerPanEnabled(bool enabled) override { one_finger_pan_ = enabled; }

 private:
  bool one_finger_pan_ = false;
};

// Takes its services but keeps none of them and has no state.
class MagicEraserStylusHandler {
 public:
  MagicEraserStylusHandler(std::shared_ptr<settings::Flags>, std::shared_ptr<input::InputDispatch>,
                           std::shared_ptr<SceneGraph>) {}
};

// Stands in wherever no tool is active, so ToolController can enable, update and look it up like
// any other. Enable does nothing, and IsEnabled stays false even when this tool is the active one.
class NullTool : public Tool {
 public:
  NullTool() : Tool(0) { enabled_ = false; }
  void Draw(const Camera&, double) override {}
  bool IsEnabled() const override { return false; }
  void Enable(bool) override {}
  int32_t OnInput(input::InputData&, const Camera&) override { return 2; }
};

// One tool per type, exactly one of them enabled; the null tool under NoTool.
class ToolController {
 public:
  ToolController(std::shared_ptr<PanHandler> pan, std::shared_ptr<settings::Flags> flags)
      : pan_(std::move(pan)), flags_(std::move(flags)) {
    // The null tool has to be in the map before SetToolType looks it up. Both pan and flags must
    // be non-null, since SetToolType uses them right away.
    tools_[ToolType::NoTool] = std::make_unique<NullTool>();
    SetToolType(ToolType::NoTool);
  }
  // The tool arrives switched off, even when its type is already selected; the next SetToolType
  // enables it. emplace keeps an existing entry, so a second tool of the same type does not
  // replace the first.
  void AddTool(ToolType type, std::unique_ptr<Tool> tool) {
    tool->Enable(false);
    tools_.emplace(type, std::move(tool));
  }
  bool HasTool(ToolType type) const { return tools_.count(type) != 0; }
  // Null for a type that has no tool, so callers have to check.
  Tool* GetTool(ToolType type) const {
    const auto it = tools_.find(type);
    return it == tools_.end() ? nullptr : it->second.get();
  }
  ToolType EffectiveToolType() const {
    // The flag is read on every call. Read-only mode hides the selection without changing
    // tool_type_, so the chosen tool returns once the flag is cleared.
    return flags_->GetFlag(settings::Flag::ReadOnlyMode) ? ToolType::NoTool : tool_type_;
  }
  Tool* GetActiveTool() const { return GetTool(EffectiveToolType()); }
  // Ignores read-only mode, which lets a caller configure the chosen tool while the null tool is
  // the active one.
  Tool* GetSelectedTool() const { return GetTool(tool_type_); }
  void SetToolType(ToolType type) {
    // The old tool is switched off before tool_type_ changes, because GetActiveTool depends on it.
    // Selecting the same type again switches its tool off and on.
    if (Tool* active = GetActiveTool()) active->Enable(false);
    tool_type_ = type;
    if (Tool* active = GetActiveTool()) active->Enable(true);
    // One finger pans when no tool would use it, which includes read-only mode.
    pan_->SetOneFingerPanEnabled(EffectiveToolType() == ToolType::NoTool);
  }
  void UpdateTools(const Camera& camera, double frame_time) {
    // Every tool is updated, not just the active one.
    for (auto& entry : tools_) entry.second->Update(camera, frame_time);
  }
  void CommitCrop() {}
  // There is no selection here, so it is never live, and CommitCrop has nothing to do.
  bool IsSelectionLive() const { return false; }
  ToolType tool_type() const { return tool_type_; }

 private:
  std::shared_ptr<PanHandler> pan_;
  std::shared_ptr<settings::Flags> flags_;
  ToolType tool_type_ = ToolType::NoTool;
  std::map<ToolType, std::unique_ptr<Tool>> tools_;
};

}  // namespace quillora

#endif  // ENGINE_ROOT_PENDING_TOOLS_H_
