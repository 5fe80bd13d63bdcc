/*
 * Links a sample to the one before it in its stream, derives cancel samples, and compares and
 * prints samples. The dispatch calls SetLast before it compares a sample with the stored one, so
 * Primary already agrees and cannot hide a duplicate.
 */
#include "engine/input/input_data.h"

#include "geo/render/kavri/base/stringprintf.h"

namespace quillora {
namespace input {
namespace {

std::string PositionText(glm::vec2 p) { return StringPrintf("(%.2f, %.2f)", p.x, p.y); }

}  // namespace

void InputData::SetLast(const InputData* previous) {
  // With null the reference binds to this object itself, so TimeDelta() and CmDelta() come out as
  // zero on the first sample of a stream.
  const InputData& from = previous != nullptr ? *previous : *this;
  lastWorldPos = from.worldPos;
  lastScreenPos = from.screenPos;
  lastCmPos = from.cmPos;
  lastTime = from.time;
  if (previous != nullptr) Set(Primary, previous->Get(Primary));
}

InputData InputData::MakeCancel() const {
  InputData copy = *this;
  // The flags are assigned, not merged, so Primary and the button bits go too: 513 (InContact |
  // Primary) becomes 144.
  if (Get(InContact) || Get(TUp)) copy.flags = TUp | Cancel;
  return copy;
}

std::string InputData::ToString() const {
  // The time keeps two significant digits, not two decimals: 12.5 prints as 12.
  return StringPrintf("id: %d, flags: %s, screenPos: %s, worldPos: %s, pressure: %f, time: (%s)",
                      static_cast<int>(id), FlagsToString(flags).c_str(),
                      PositionText(screenPos).c_str(), PositionText(worldPos).c_str(), pressure,
                      StringPrintf("%.2g", time).c_str());
}

bool operator==(const InputData& a, const InputData& b) {
  return a.type == b.type && a.id == b.id && a.flags == b.flags && a.screenPos == b.screenPos &&
         a.time == b.time;
}
bool operator!=(const InputData& a, const InputData& b) { return !(a == b); }

std::string FlagsToString(uint32_t flags) {
  static constexpr struct {
    Flag flag;
    const char* name;
  } kNames[] = {{InContact, "InContact"}, {Left, "Left"},         {Right, "Right"},
                {TDown, "TDown"},         {TUp, "TUp"},           {WheelUp, "WheelUp"},
                {WheelDown, "WheelDown"}, {Cancel, "Cancel"},     {Primary, "Primary"}};
  std::string text;
  for (const auto& entry : kNames) {
    if ((flags & entry.flag) == 0) continue;
    if (!text.empty()) text += "|";
    text += entry.name;
  }
  return text;
}

}  // namespace input
}  // namespace quillora
