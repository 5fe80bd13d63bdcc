/*
 * Manages scratch memory in a repeated cycle: Reserve only records offsets, Commit makes one
 * storage block large enough for all of them, and Decommit resets the counts but keeps the storage
 * for the next run. Addresses are resolved after Commit, because growing replaces the storage.
 */
#include "pexmul/allocator.h"

#include <cstdio>
#include <cstdlib>

#include "base/logging.h"

namespace pexmul {
namespace {

uint64_t RoundUpToAlignment(uint64_t bytes) {
  // The mask works because the alignment is a power of two: 64 stays 64 and 65 becomes 128.
  return (bytes + Allocator::kAlignment - 1) & ~(Allocator::kAlignment - 1);
}

// Smallest power of two not below x (x >= 1). The last step also covers
// sizes beyond 2^32.
uint64_t NextPowerOfTwo(uint64_t x) {
  // Subtracting first keeps exact powers unchanged: 4096 stays 4096, while 5000 becomes 8192.
  x -= 1;
  x |= x >> 1;
  x |= x >> 2;
  x |= x >> 4;
  x |= x >> 8;
  x |= x >> 16;
  x |= x >> 32;
  return x + 1;
}

}  // namespace

void FatalError(const char* what) {
  std::fprintf(stderr, "pexmul error: %s\n", what);
  std::abort();
}

Allocator::~Allocator() { FreeStorage(); }

void Allocator::FreeStorage() {
  std::free(storage_);
  storage_ = nullptr;
  storage_size_ = 0;
}

Allocator::BlockHandle Allocator::Reserve(ElementType type, uint64_t count) {
  CHECK(!committed_) << "blocks are reserved before the commit";
  CHECK_LT(reserved_count_, uint64_t{kMaxBlocks}) << "too many scratch blocks in one run";
  const uint64_t index = reserved_count_;
  block_offsets_[index] = reserved_bytes_;
  reserved_count_ += 1;
  const uint64_t element_size = type == ElementType::Bytes ? 1 : 4;
  reserved_bytes_ += RoundUpToAlignment(count * element_size);
  return {static_cast<uint8_t>(index), generation_, static_cast<uint8_t>(type)};
}

void Allocator::Commit() {
  if (reserved_bytes_ > storage_size_) {
    // Old contents are dropped, not copied.
    std::free(storage_);
    storage_size_ = NextPowerOfTwo(reserved_bytes_);
    storage_ = nullptr;
    void* block = nullptr;
    if (posix_memalign(&block, kAlignment, storage_size_) == 0) storage_ = block;
  }
  // A commit with nothing reserved and no storage is allowed.
  if (storage_size_ != 0 && storage_ == nullptr) FatalError("allocation failure");
  committed_ = true;
}

void Allocator::Decommit() {
  committed_ = false;
  reserved_count_ = 0;
  reserved_bytes_ = 0;
  generation_ += 1;
}

}  // namespace pexmul
