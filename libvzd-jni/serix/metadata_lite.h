// The unknown-field holder of a generated message: one tagged word that is
// null, the owning arena, or (bit 0 set) a container of the unknown-field
// bytes and the arena.
#ifndef SERIX_METADATA_LITE_H_
#define SERIX_METADATA_LITE_H_

#include <cstdint>
#include <string>

#include "serix/arena.h"
#include "serix/generated_message_util.h"

namespace zentrik {
namespace serix {
namespace internal {

class InternalMetadataWithArenaLite {
 public:
  InternalMetadataWithArenaLite() : ptr_(0) {}
  explicit InternalMetadataWithArenaLite(Arena* arena)
      : ptr_(reinterpret_cast<uintptr_t>(arena)) {}
  ~InternalMetadataWithArenaLite() {
    if (have_unknown_fields() && arena() == nullptr) delete container();
  }
  InternalMetadataWithArenaLite(const InternalMetadataWithArenaLite&) = delete;
  InternalMetadataWithArenaLite& operator=(const InternalMetadataWithArenaLite&) = delete;

  bool have_unknown_fields() const { return (ptr_ & kTagBit) != 0; }
  Arena* arena() const {
    return have_unknown_fields() ? container()->arena : reinterpret_cast<Arena*>(ptr_);
  }
  void* raw_arena_ptr() const { return reinterpret_cast<void*>(ptr_); }

  const std::string& unknown_fields() const {
    return have_unknown_fields() ? container()->unknown_fields : GetEmptyStringAlreadyInited();
  }
  std::string* mutable_unknown_fields() {
    return have_unknown_fields() ? &container()->unknown_fields : mutable_unknown_fields_slow();
  }
  // Creates the container (on the arena when there is one).
  std::string* mutable_unknown_fields_slow();

  void DoClear() {
    if (have_unknown_fields()) container()->unknown_fields.clear();
  }
  void DoMergeFrom(const std::string& other) {
    if (!other.empty()) mutable_unknown_fields()->append(other);
  }
  void DoSwap(InternalMetadataWithArenaLite* other) {
    if (have_unknown_fields() || other->have_unknown_fields()) {
      mutable_unknown_fields()->swap(*other->mutable_unknown_fields());
    }
  }
  // Exchanges the holders whole, containers included, so that nothing is
  // created: for two messages on the same arena or both on the heap, whose
  // containers record the right arena wherever they end up.
  void SwapHolders(InternalMetadataWithArenaLite* other) {
    const uintptr_t ptr = ptr_;
    ptr_ = other->ptr_;
    other->ptr_ = ptr;
  }

 private:
  static constexpr uintptr_t kTagBit = 1;
  struct Container {
    std::string unknown_fields;
    Arena* arena;
  };
  Container* container() const { return reinterpret_cast<Container*>(ptr_ & ~kTagBit); }

  uintptr_t ptr_;
};

}  // namespace internal
}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_METADATA_LITE_H_
