// One touch, stylus or mouse sample as the engine's input entry fills it: a
// plain value copied freely. The dispatch and the tools build on it.
#ifndef ENGINE_INPUT_INPUT_DATA_H_
#define ENGINE_INPUT_INPUT_DATA_H_

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

namespace quillora {
namespace input {

// Bits of InputData::flags.
enum Flag : uint32_t {
  InContact = 1,
  Left = 2,
  Right = 4,    // the line tool treats it as a cancel
  TDown = 8,    // first sample of a stream
  TUp = 16,     // last sample of a stream
  WheelUp = 32,
  WheelDown = 64,
  Cancel = 128,
  Primary = 512,  // the stream that went down while no other was active
  Eraser = 1024,
};

// The host's device kind. 2 is a finger on the screen; 3 is a stylus, whose
// samples carry pressure, tilt and orientation.
using InputType = uint32_t;
constexpr InputType kTouchInputType = 2;
constexpr InputType kStylusInputType = 3;

using InputTimeS = double;

struct InputData {
  bool Get(Flag flag) const { return (flags & flag) != 0; }
  void Set(Flag flag, bool on) { flags = on ? (flags | flag) : (flags & ~static_cast<uint32_t>(flag)); }

  // With a previous sample, takes its positions and time as this sample's
  // last ones and copies its Primary bit; without one (null), the last
  // positions and time are this sample's own and Primary stays.
  void SetLast(const InputData* previous);
  // A copy whose flags are exactly TUp | Cancel when this sample is in
  // contact or an up; otherwise an unchanged copy.
  InputData MakeCancel() const;

  double TimeDelta() const { return time - lastTime; }
  glm::vec2 CmDelta() const { return cmPos - lastCmPos; }

  std::string ToString() const;

  InputType type = 0;
  uint32_t id = 0;
  uint32_t flags = 0;
  uint32_t activeCount = 0;
  glm::vec2 worldPos{0.0f};
  glm::vec2 lastWorldPos{0.0f};
  glm::vec2 screenPos{0.0f};  // pixels, y up
  glm::vec2 lastScreenPos{0.0f};
  glm::vec2 cmPos{0.0f};
  glm::vec2 lastCmPos{0.0f};
  InputTimeS time = 0;
  InputTimeS lastTime = 0;
  double auxValue = 0;  // wheel amount
  float pressure = 0;
  float tilt = 0;
  float orientation = 0;  // radians in [0, 2pi)
};

// Samples are equal when type, id, flags, screen position and time are.
bool operator==(const InputData& a, const InputData& b);
bool operator!=(const InputData& a, const InputData& b);

// The names of the set bits joined by "|", in bit order; 256 and Eraser are
// not printed.
std::string FlagsToString(uint32_t flags);

}  // namespace input
}  // namespace quillora

#endif  // ENGINE_INPUT_INPUT_DATA_H_
