/*
 * Packs a serial and the poly kind into one id, so serial 3 becomes 3 * 4 + 1 = 13, and unpacks it
 * for printing.
 */
#include "engine/scene/types/element_id.h"

#include "engine/util/dbg/errors.h"

namespace quillora {

std::string ElementId::ToString() const { return std::to_string(value_ >> 2); }

ElementId ElementIdSource::CreatePolyId() {
  const uint32_t serial = next_increasing_id_;
  QN_EXPECT(serial < kSerialLimit);
  // Returns before the increment, so an exhausted source stays exhausted and never wraps round.
  if (serial >= kSerialLimit) return ElementId();
  ++next_increasing_id_;
  return ElementId((serial << 2) | 1u);
}

}  // namespace quillora
