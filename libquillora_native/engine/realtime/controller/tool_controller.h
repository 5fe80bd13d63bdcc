// Owns one tool per tool type and keeps exactly one of them enabled: the
// selected one, or the null tool while the engine is read-only. The host
// selects tools; the frame updates all of them and draws the active one.
#ifndef ENGINE_REALTIME_CONTROLLER_TOOL_CONTROLLER_H_
#define ENGINE_REALTIME_CONTROLLER_TOOL_CONTROLLER_H_

#include <memory>
#include <unordered_map>

#include "engine/camera/camera.h"
#include "engine/camera_controller/pan_handler.h"
#include "engine/realtime/tool.h"
#include "engine/service/service_definition.h"
#include "engine/settings/flags.h"

namespace quillora {

// What the controller asks of the tool installed as the crop tool.
class CropCommitTarget {
 public:
  virtual ~CropCommitTarget() = default;
  // Makes the dragged crop the page bounds.
  virtual void Commit() = 0;
};

// What the controller asks of the tool installed as the edit tool.
class LiveSelectionSource {
 public:
  virtual ~LiveSelectionSource() = default;
  virtual bool IsSelectionLive() const = 0;
};

class ToolController : public settings::FlagListener {
 public:
  // Installs the null tool under NoTool and selects it.
  ToolController(std::shared_ptr<PanHandler> pan, std::shared_ptr<settings::Flags> flags);
  ToolController(const ToolController&) = delete;
  ToolController& operator=(const ToolController&) = delete;

  // Disables the tool and installs it under `type`; when a tool is already
  // installed there, that one stays and `tool` is destroyed.
  void AddTool(ToolType type, std::unique_ptr<Tool> tool);
  bool HasTool(ToolType type) const { return tools_.count(type) != 0; }

  // NoTool while the engine is read-only, else the selected type.
  ToolType EffectiveToolType() const;
  // The tool under the effective type, and under the selected type.
  Tool* GetActiveTool() const;
  Tool* GetSelectedTool() const;
  // The tool installed under `type`; null when there is none.
  Tool* GetTool(ToolType type) const { return Find(type); }
  ToolType tool_type() const { return tool_type_; }

  // Disables the active tool, selects `type` and enables the new active
  // tool; one-finger panning is on exactly while the null tool is active.
  // A type without a tool is logged and changes nothing.
  void SetToolType(ToolType type);
  void OnFlagChanged(settings::Flag flag, bool value) override;

  // Every installed tool, once a frame.
  void UpdateTools(const Camera& camera, double frame_time);

  // The host's commit-crop command: only while the crop tool is active.
  void CommitCrop();
  // The edit tool's live selection; false without one.
  bool IsSelectionLive() const;

 private:
  Tool* Find(ToolType type) const;

  ToolType tool_type_ = ToolType::NoTool;
  std::unordered_map<ToolType, std::unique_ptr<Tool>> tools_;
  std::shared_ptr<PanHandler> pan_;
  std::shared_ptr<settings::Flags> flags_;
};

// The tool controller service.
using ToolControllerServiceDefinition =
    InterfaceServiceDefinition<ToolController, ToolController, PanHandler, settings::Flags>;

}  // namespace quillora

#endif  // ENGINE_REALTIME_CONTROLLER_TOOL_CONTROLLER_H_
