/*
 * Serves reads from a memory block and collects writes in a string. Read copies bytes out, while
 * ReadBlock returns a view without copying; both apply the same range check first.
 */
#include "offline/common/io/string_reader.h"

#include <string.h>

#include "offline/common/io/mem_blocks.h"

namespace carmo_vzd_offline {
namespace common {

Status StringReader::Read(int64_t offset, int64_t length, void* buffer) {
  if (!IsValidReadRange(offset, length, Size())) return Status(kUnknown, 1);
  if (buffer == nullptr) return Status(kUnknown, 0);
  // An empty read skips the copy, so the block's data pointer is not touched.
  if (length > 0) memcpy(buffer, block_->data() + offset, static_cast<size_t>(length));
  return Status();
}

std::unique_ptr<MemBlock> StringReader::ReadBlock(int64_t offset, int64_t length) {
  if (!IsValidReadRange(offset, length, Size())) return nullptr;
  return MakeNoCleanupMemBlock(block_->data() + offset, static_cast<size_t>(length));
}

Status StringWriter::Write(const void* data, size_t size) {
  if (size > 0) contents_.append(static_cast<const char*>(data), size);
  return Status();
}

}  // namespace common
}  // namespace carmo_vzd_offline
