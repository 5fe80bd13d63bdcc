/*
 * Switches tools by keeping two notions apart: the selected type, which is stored, and the
 * effective type, which is worked out from the read-only flag on each call. SetToolType and
 * OnFlagChanged move the enabled state and the panning along with them. Lookups go through Find,
 * which gives null for a type without a tool.
 */
#include "engine/realtime/controller/tool_controller.h"

#include <utility>

#include "engine/realtime/controller/null_tool.h"
#include "engine/util/dbg/log.h"

namespace quillora {

using settings::Flag;

ToolController::ToolController(std::shared_ptr<PanHandler> pan,
                               std::shared_ptr<settings::Flags> flags)
    : pan_(std::move(pan)), flags_(std::move(flags)) {
  // The null tool has to be in the map first: SetToolType refuses a type without a tool, and it
  // uses the active tool without a null check.
  tools_.emplace(ToolType::NoTool, std::make_unique<NullTool>());
  SetToolType(ToolType::NoTool);
  flags_->RegisterListener(this);
}

void ToolController::AddTool(ToolType type, std::unique_ptr<Tool> tool) {
  if (tool == nullptr) {
    QN_LOG(kLogCategoryError, "no tool given for %s", ToolTypeToString(type));
    return;
  }
  tool->Enable(false);
  tools_.emplace(type, std::move(tool));
}

Tool* ToolController::Find(ToolType type) const {
  const auto it = tools_.find(type);
  return it == tools_.end() ? nullptr : it->second.get();
}

ToolType ToolController::EffectiveToolType() const {
  return flags_->GetFlag(Flag::ReadOnlyMode) ? ToolType::NoTool : tool_type_;
}

Tool* ToolController::GetActiveTool() const { return Find(EffectiveToolType()); }

Tool* ToolController::GetSelectedTool() const { return Find(tool_type_); }

void ToolController::SetToolType(ToolType type) {
  if (!HasTool(type)) {
    QN_LOG(kLogCategoryError, "no tool installed for tool type %d",
           static_cast<int32_t>(type));
    return;
  }
  QN_LOG(kLogCategoryTasksAndTools, "selecting tool %s", ToolTypeToString(type));
  // The old tool is looked up before `tool_type_` changes, the new one after. While read-only,
  // both lookups give the null tool, so only the stored selection changes.
  GetActiveTool()->Enable(false);
  tool_type_ = type;
  GetActiveTool()->Enable(true);
  pan_->SetOneFingerPanEnabled(EffectiveToolType() == ToolType::NoTool);
}

void ToolController::OnFlagChanged(Flag flag, bool value) {
  if (flag != Flag::ReadOnlyMode) return;
  if (!value) {
    // The selected tool comes back.
    SetToolType(tool_type_);
    return;
  }
  // The flag already reads true here, so GetActiveTool gives the null tool; the tool to disable
  // must be found by the selected type.
  GetSelectedTool()->Enable(false);
  GetActiveTool()->Enable(true);
  pan_->SetOneFingerPanEnabled(true);
}

void ToolController::UpdateTools(const Camera& camera, double frame_time) {
  for (auto& entry : tools_) entry.second->Update(camera, frame_time);
}

void ToolController::CommitCrop() {
  Tool* crop = Find(ToolType::Crop);
  if (crop == nullptr) {
    QN_LOG(kLogCategoryWarning, "attempt to commit crop with no crop tool present");
    return;
  }
  // Read-only mode disables a selected crop tool, so it ends here too.
  if (!crop->IsEnabled()) {
    QN_LOG(kLogCategoryWarning, "attempt to commit crop with crop tool not in use");
    return;
  }
  auto* target = dynamic_cast<CropCommitTarget*>(crop);
  if (target == nullptr) {
    QN_LOG(kLogCategoryError, "the tool installed as the crop tool cannot commit");
    return;
  }
  target->Commit();
}

bool ToolController::IsSelectionLive() const {
  // The cast gives null both for a missing tool and for one that lacks the interface. The edit
  // tool need not be enabled.
  const auto* edit = dynamic_cast<const LiveSelectionSource*>(Find(ToolType::Edit));
  return edit != nullptr && edit->IsSelectionLive();
}

}  // namespace quillora
