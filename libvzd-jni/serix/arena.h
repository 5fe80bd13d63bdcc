// Region allocator for message trees. Each thread fills blocks of its own, so
// allocation takes no lock on the common path; cleanups run, newest first,
// when the arena is destroyed.
#ifndef SERIX_ARENA_H_
#define SERIX_ARENA_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "serix/stubs/common.h"

namespace zentrik {
namespace serix {

struct ArenaOptions {
  size_t start_block_size = 256;
  size_t max_block_size = 8192;
  void* (*block_alloc)(size_t) = &::operator new;
  void (*block_dealloc)(void*, size_t) = &ArenaOptions::DefaultDealloc;

  static void DefaultDealloc(void* memory, size_t) { ::operator delete(memory); }
};

class Arena {
 public:
  static constexpr size_t kHeaderSize = 32;

  Arena() : Arena(ArenaOptions()) {}
  explicit Arena(const ArenaOptions& options);
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Memory aligned to 8 bytes; `size` is rounded up to a multiple of 8.
  void* AllocateAligned(size_t size);
  // `cleanup(object)` runs when the arena is destroyed.
  void AddCleanup(void* object, void (*cleanup)(void*));
  // The arena deletes the heap object when it is destroyed.
  template <typename T>
  void Own(T* object) {
    if (object != nullptr) AddCleanup(object, &DeleteObject<T>);
  }
  // An empty string in arena memory, destroyed with the arena.
  std::string* CreateString();

  // A message of a class with arena support, placed in arena memory with no
  // cleanup; a heap object when `arena` is null.
  template <typename T>
  static T* CreateMessage(Arena* arena) {
    if (arena == nullptr) return new T();
    void* memory = arena->AllocateAligned(sizeof(T));
    return new (memory) T(arena);
  }
  // An object constructed in arena memory whose destructor runs with the
  // arena's cleanups; a heap object when `arena` is null.
  template <typename T, typename... Args>
  static T* Create(Arena* arena, Args&&... args) {
    if (arena == nullptr) return new T(std::forward<Args>(args)...);
    void* memory = arena->AllocateAligned(sizeof(T));
    T* object = new (memory) T(std::forward<Args>(args)...);
    if (!std::is_trivially_destructible<T>::value) {
      arena->AddCleanup(object, &DestroyObject<T>);
    }
    return object;
  }

  // Sum of the sizes of all blocks.
  uint64_t SpaceAllocated() const { return space_allocated_; }
  // Bytes used in all blocks, block headers included.
  uint64_t SpaceUsed() const;

  template <typename T>
  static void DeleteObject(void* object) {
    delete static_cast<T*>(object);
  }
  template <typename T>
  static void DestroyObject(void* object) {
    static_cast<T*>(object)->~T();
  }

 private:
  struct ThreadCache;
  struct Block {
    ThreadCache* owner;
    Block* next;
    uint64_t position;
    uint64_t size;
    uint64_t avail() const { return size - position; }
    char* Pointer(uint64_t offset) { return reinterpret_cast<char*>(this) + offset; }
  };
  struct CleanupNode {
    void* object;
    void (*cleanup)(void*);
    CleanupNode* next;
  };
  struct ThreadCache {
    int64_t last_lifecycle_id_seen = -1;
    Block* last_block_used = nullptr;
  };

  static ThreadCache& thread_cache();
  void* AllocateFromBlock(Block* block, size_t n) {
    void* result = block->Pointer(block->position);
    block->position += n;
    return result;
  }
  void* SlowAlloc(size_t n);
  Block* NewBlock(ThreadCache* owner, Block* previous_of_thread, size_t n);
  void CleanupAll();
  void FreeBlocks();

  int64_t lifecycle_id_;
  std::atomic<Block*> blocks_;
  std::atomic<Block*> hint_;
  uint64_t space_allocated_;
  std::atomic<CleanupNode*> cleanup_list_;
  [[maybe_unused]] bool owns_first_block_;
  internal::RuntimeMutex blocks_lock_;
  ArenaOptions options_;
};

}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_ARENA_H_
