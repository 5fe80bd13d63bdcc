// One recorded input of the host's input stream, read before it is replayed.
#ifndef ENGINE_INPUT_SINPUT_H_
#define ENGINE_INPUT_SINPUT_H_

#include <cstdint>

#include "proto/qengine.sx.h"

namespace quillora {
namespace input {

struct SInput {
  int32_t type = 2;  // 1 mouse, 2 touch, 3 pen; 0 after a failed read
  uint32_t id = 1;
  uint32_t flags = 0;
  double time = 0;
  float x = 0;
  float y = 0;
  float pressure = 0;
  float tilt = 0;
  float orientation = 0;
  float wheel = 0;
};

}  // namespace input

namespace util {

// The eraser (4) is read as a pen after an ERROR line; any other type outside
// 1 to 3 and a negative time fail the read.
bool ReadFromProto(const proto::SInput& message, input::SInput* out);

}  // namespace util
}  // namespace quillora

#endif  // ENGINE_INPUT_SINPUT_H_
