// MemBlocks that view bytes owned by someone else.
#ifndef VZD_OFFLINE_COMMON_IO_MEM_BLOCKS_H_
#define VZD_OFFLINE_COMMON_IO_MEM_BLOCKS_H_

#include <stddef.h>

#include <memory>

#include "ovra/strings/memblock.h"

namespace carmo_vzd_offline {
namespace common {

// Covers exactly [data, data + size); destroying it frees nothing.
std::unique_ptr<MemBlock> MakeNoCleanupMemBlock(const char* data, size_t size);

// A slice of `parent` that keeps the parent alive as long as the slice lives.
// [data, data + size) must lie inside the parent's bytes.
std::unique_ptr<MemBlock> MakeSubMemBlock(std::shared_ptr<MemBlock> parent, const char* data,
                                          size_t size);

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_MEM_BLOCKS_H_
