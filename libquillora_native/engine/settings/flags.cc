/*
 * Keeps the switch values in one map and turns each write into notifications. A host message
 * enters through assignFlag, which checks its range and passes the flag on to SetFlag. SetFlag
 * converts it back with ToProtoFlag for the engine listener, while GetFlag only reads the map.
 */
#include "engine/settings/flags.h"

#include <utility>

#include "engine/util/dbg/log.h"

namespace quillora {
namespace settings {
namespace {

// Bounds both directions of the conversion: flags 0 to 5, message values 1 to 6. It has to grow
// with the enumeration, or assignFlag rejects the new flag.
constexpr int32_t kFlagCount = 6;

}  // namespace

Flags::Flags(std::shared_ptr<IEngineListener> engine_listener)
    : dispatch_(std::make_shared<EventDispatch<FlagListener>>()),
      engine_listener_(std::move(engine_listener)) {
  values_.max_load_factor(1.0f);
  values_[Flag::ReadOnlyMode] = false;
  values_[Flag::PanZoomEnabled] = true;
  values_[Flag::RotationEnabled] = false;
  values_[Flag::AutoPenMode] = false;
  values_[Flag::PenMode] = false;
  values_[Flag::SimpleSpatialIndex] = false;
}

bool Flags::GetFlag(Flag flag) const {
  const auto found = values_.find(flag);
  return found != values_.end() && found->second;
}

void Flags::SetFlag(Flag flag, bool value) {
  // Stored before the sends, so a listener that calls GetFlag in its callback reads the new value.
  values_[flag] = value;
  dispatch_->Send(&FlagListener::OnFlagChanged, flag, value);
  const proto::EngineFlag message_flag = ToProtoFlag(flag);
  engine_listener_->FlagChanged(message_flag, value);
}

void Flags::assignFlag(const proto::EngineFlag& flag, bool value) {
  const int32_t message_value = static_cast<int32_t>(flag);
  if (message_value < 1 || message_value > kFlagCount) {
    QN_LOG(kLogCategoryError, "Unknown flag sent to assignFlag");
    return;
  }
  SetFlag(static_cast<Flag>(message_value - 1), value);
}

void Flags::RegisterListener(FlagListener* listener) {
  // The listener ignores a dispatch it already joined.
  if (listener != nullptr) listener->RegisterOnDispatch(dispatch_);
}

proto::EngineFlag ToProtoFlag(Flag flag) {
  const int32_t flag_value = static_cast<int32_t>(flag);
  if (flag_value < 0 || flag_value >= kFlagCount) {
    QN_LOG(kLogCategoryError, "Unknown flag in Flags::GetFlag");
    return proto::UNKNOWN_FLAG;
  }
  return static_cast<proto::EngineFlag>(flag_value + 1);
}

}  // namespace settings
}  // namespace quillora
