/*
 * Checks an input message's type, then its time, and copies it into the engine's plain struct. A
 * caller can use the struct only when the read returns true.
 */
#include "engine/input/sinput.h"

#include "engine/util/dbg/log.h"

namespace quillora {
namespace util {

bool ReadFromProto(const proto::SInput& message, input::SInput* out) {
  *out = input::SInput();
  switch (message.type()) {
    case proto::MOUSE:
    case proto::TOUCH:
    case proto::PEN:
      out->type = static_cast<int32_t>(message.type());
      break;
    case proto::PEN_ERASER:
      QN_LOG(kLogCategoryError, "Eraser not implemented; using Pen.");
      out->type = static_cast<int32_t>(proto::PEN);
      break;
    // Zero marks the struct as unread; its default type of 2 would look like a touch.
    default:
      QN_LOG(kLogCategoryError, "SInput must specify an input type");
      out->type = 0;
      return false;
  }
  out->id = message.id();
  out->flags = message.flags();
  out->time = message.time_s();
  // On this failure type, id, flags and time are already stored, while position and the rest keep
  // their defaults.
  if (out->time < 0) {
    QN_LOG(kLogCategoryError, "SInput must specify time >= 0");
    return false;
  }
  out->x = message.screen_pos_x();
  out->y = message.screen_pos_y();
  out->pressure = message.pressure();
  out->wheel = message.wheel_delta();
  out->tilt = message.tilt();
  out->orientation = message.orientation();
  return true;
}

}  // namespace util
}  // namespace quillora
