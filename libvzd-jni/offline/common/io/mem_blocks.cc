/*
 * Builds memory blocks over bytes owned elsewhere, including slices that share ownership of their
 * parent.
 */
#include "offline/common/io/mem_blocks.h"

#include <utility>

#include "base/logging.h"

namespace carmo_vzd_offline {
namespace common {

namespace {

class SubMemBlockImpl : public MemBlock {
 public:
  SubMemBlockImpl(std::shared_ptr<MemBlock> parent, const char* data, size_t size)
      : MemBlock(data, size), parent_(std::move(parent)) {}

 private:
  // Never read; holding it keeps the parent block alive as long as the slice.
  std::shared_ptr<MemBlock> parent_;
};

}  // namespace

std::unique_ptr<MemBlock> MakeNoCleanupMemBlock(const char* data, size_t size) {
  return std::make_unique<NoCleanupMemBlock>(data, size);
}

std::unique_ptr<MemBlock> MakeSubMemBlock(std::shared_ptr<MemBlock> parent, const char* data,
                                          size_t size) {
  CHECK(parent != nullptr);
  const char* begin = parent->data();
  // Size is checked first so the subtraction cannot wrap. In a 10-byte parent, a 4-byte slice may
  // start at offset 6 at most.
  CHECK(data >= begin && size <= parent->length() &&
        static_cast<size_t>(data - begin) <= parent->length() - size)
      << "slice outside its parent block";
  return std::make_unique<SubMemBlockImpl>(std::move(parent), data, size);
}

}  // namespace common
}  // namespace carmo_vzd_offline
