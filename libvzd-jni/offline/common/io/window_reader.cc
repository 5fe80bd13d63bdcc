/*
 * Shifts window offsets to inner offsets. The range is checked against the window first, because
 * the inner reader would accept bytes that lie outside the window but inside its own data.
 */
#include "offline/common/io/window_reader.h"

namespace carmo_vzd_offline {
namespace common {

Status WindowReader::Read(int64_t offset, int64_t length, void* buffer) {
  if (!IsValidReadRange(offset, length, length_)) return Status(kUnknown, 42);
  return inner_->Read(offset + offset_, length, buffer);
}

std::unique_ptr<MemBlock> WindowReader::ReadBlock(int64_t offset, int64_t length) {
  if (!IsValidReadRange(offset, length, length_)) return nullptr;
  return inner_->ReadBlock(offset + offset_, length);
}

}  // namespace common
}  // namespace carmo_vzd_offline
