// The process-wide allocator of tensor storage. Released blocks are kept and
// reused by later requests of a similar size, so that repeated evaluations of
// one network take no new memory; idle memory is bounded: once the bytes
// held exceed twice the bytes in use every free block goes back to the
// system, and the whole pool goes when nothing is in use.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TENSOR_MEMORY_POOL_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TENSOR_MEMORY_POOL_H_

#include <cstdint>

namespace sorvik {
namespace nelvo {

class TensorMemoryPool {
 public:
  // A block of at least `bytes` bytes, or null for 0. A failed system
  // allocation is fatal.
  static void* Allocate(uint64_t bytes);
  // Frees `block` (null is ignored); `bytes` is the size its user asked for.
  // A block the pool does not hold is fatal.
  static void Release(void* block, uint64_t bytes);
  // Frees every free block to the system.
  static void ReleaseUnused();

  struct Counters {
    bool table_exists;
    uint64_t in_use_bytes;  // bytes requested by the users of blocks in use
    uint64_t held_bytes;  // capacity of every block the pool holds
    int free_blocks;
  };
  // The pool's state, for tests and benchmarks.
  static Counters GetCounters();
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TENSOR_MEMORY_POOL_H_
