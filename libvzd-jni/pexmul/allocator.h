// Scratch memory of one product: blocks are reserved, then made addressable
// together from one 64-byte aligned storage block that is reused between runs
// and only ever grows.
#ifndef PEXMUL_ALLOCATOR_H_
#define PEXMUL_ALLOCATOR_H_

#include <cstddef>
#include <cstdint>

namespace pexmul {

class Allocator {
 public:
  static constexpr int kMaxBlocks = 5;
  static constexpr uint64_t kAlignment = 64;

  enum class ElementType : uint8_t { Bytes = 0, Int32 = 5 };

  struct BlockHandle {
    uint8_t index;
    uint64_t generation;
    uint8_t type_tag;
  };

  Allocator() = default;
  ~Allocator();
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;

  BlockHandle Reserve(ElementType type, uint64_t count);
  template <typename T>
  BlockHandle Reserve(uint64_t count) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 4, "bytes or int32 only");
    return Reserve(sizeof(T) == 1 ? ElementType::Bytes : ElementType::Int32, count);
  }
  void Commit();
  void Decommit();
  void* Resolve(const BlockHandle& handle) const {
    return static_cast<uint8_t*>(storage_) + block_offsets_[handle.index];
  }
  template <typename T>
  T* ResolveAs(const BlockHandle& handle) const {
    return static_cast<T*>(Resolve(handle));
  }

  // Releases the storage block; the owner calls it when it goes away.
  void FreeStorage();

  bool committed() const { return committed_; }
  uint64_t storage_size() const { return storage_size_; }
  const void* storage() const { return storage_; }
  uint64_t reserved_bytes() const { return reserved_bytes_; }
  uint64_t generation() const { return generation_; }

 private:
  bool committed_ = false;
  uint64_t storage_size_ = 0;
  void* storage_ = nullptr;
  uint64_t reserved_count_ = 0;
  uint64_t reserved_bytes_ = 0;
  uint64_t block_offsets_[kMaxBlocks] = {};
  uint64_t generation_ = 0;
};

// Prints "pexmul error: <what>" to standard error and ends the process.
[[noreturn]] void FatalError(const char* what);

}  // namespace pexmul

#endif  // PEXMUL_ALLOCATOR_H_
