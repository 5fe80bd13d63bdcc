/*
 * Hands out memory by moving a position forward inside blocks that each belong to one thread.
 * AllocateAligned tries the calling thread's cached block, then the arena's hint, and otherwise
 * goes to SlowAlloc, which searches the block list and calls NewBlock when the thread's newest
 * block is too full. Cleanup nodes are allocated from the same blocks, so the destructor runs
 * CleanupAll before FreeBlocks.
 */
#include "serix/arena.h"

#include <algorithm>
#include <limits>

#include "serix/stubs/logging.h"

namespace zentrik {
namespace serix {

namespace {
std::atomic<int64_t> lifecycle_id_generator{0};
}  // namespace

// One cache per thread serves all arenas in turn, so it counts only while its id matches
// lifecycle_id_. Ids come from a counter starting at 0, so the initial -1 matches no arena, and a
// new arena at a destroyed one's address does not pick up the old block pointer.
Arena::ThreadCache& Arena::thread_cache() {
  static thread_local ThreadCache cache;
  return cache;
}

Arena::Arena(const ArenaOptions& options)
    : lifecycle_id_(lifecycle_id_generator.fetch_add(1, std::memory_order_relaxed)),
      blocks_(nullptr),
      hint_(nullptr),
      space_allocated_(0),
      cleanup_list_(nullptr),
      owns_first_block_(true),
      options_(options) {}

Arena::~Arena() {
  CleanupAll();
  FreeBlocks();
}

void* Arena::AllocateAligned(size_t n) {
  n = (n + 7) & ~static_cast<size_t>(7);
  ThreadCache& cache = thread_cache();
  if (cache.last_lifecycle_id_seen == lifecycle_id_ && cache.last_block_used != nullptr) {
    Block* block = cache.last_block_used;
    if (block->avail() >= n) return AllocateFromBlock(block, n);
    return SlowAlloc(n);
  }
  Block* hint = hint_.load(std::memory_order_acquire);
  if (hint != nullptr && hint->owner == &cache && hint->avail() >= n) {
    return AllocateFromBlock(hint, n);
  }
  return SlowAlloc(n);
}

void* Arena::SlowAlloc(size_t n) {
  // Keeps kHeaderSize + n in NewBlock from wrapping.
  SERIX_CHECK(n <= std::numeric_limits<size_t>::max() - kHeaderSize, "serix/arena", 133,
              "CHECK failed: (n) <= (std::numeric_limits<size_t>::max() - kHeaderSize): ");
  ThreadCache* me = &thread_cache();
  // Blocks are prepended, so the first one owned by this thread is its newest; older ones are not
  // tried again.
  Block* mine = blocks_.load(std::memory_order_acquire);
  while (mine != nullptr && mine->owner != me) mine = mine->next;
  if (mine != nullptr && mine->avail() >= n) {
    me->last_lifecycle_id_seen = lifecycle_id_;
    me->last_block_used = mine;
    hint_.store(mine, std::memory_order_release);
    return AllocateFromBlock(mine, n);
  }
  Block* block = NewBlock(me, mine, n);
  me->last_lifecycle_id_seen = lifecycle_id_;
  me->last_block_used = block;
  return block->Pointer(kHeaderSize);
}

Arena::Block* Arena::NewBlock(ThreadCache* owner, Block* previous_of_thread, size_t n) {
  // Doubles the thread's last block up to the maximum, so 256 gives 512, but a request that needs
  // more wins: n = 10000 gives 10032.
  size_t size = previous_of_thread != nullptr
                    ? std::min<size_t>(2 * previous_of_thread->size, options_.max_block_size)
                    : options_.start_block_size;
  size = std::max(size, kHeaderSize + n);
  Block* block = static_cast<Block*>(options_.block_alloc(size));
  block->owner = owner;
  block->position = kHeaderSize + n;
  block->size = size;
  {
    internal::RuntimeMutexLock lock(&blocks_lock_);
    // Readers walk the list without this lock, so next is set before the release store publishes
    // the block.
    block->next = blocks_.load(std::memory_order_relaxed);
    blocks_.store(block, std::memory_order_release);
    if (block->avail() != 0) hint_.store(block, std::memory_order_release);
    space_allocated_ += size;
  }
  return block;
}

void Arena::AddCleanup(void* object, void (*cleanup)(void*)) {
  CleanupNode* node = static_cast<CleanupNode*>(AllocateAligned(sizeof(CleanupNode)));
  node->object = object;
  node->cleanup = cleanup;
  node->next = cleanup_list_.exchange(node, std::memory_order_acq_rel);
}

std::string* Arena::CreateString() { return Create<std::string>(this); }

uint64_t Arena::SpaceUsed() const {
  uint64_t used = 0;
  for (Block* b = blocks_.load(std::memory_order_acquire); b != nullptr; b = b->next) {
    used += b->position;
  }
  return used;
}

void Arena::CleanupAll() {
  CleanupNode* node = cleanup_list_.exchange(nullptr, std::memory_order_acq_rel);
  while (node != nullptr) {
    // The node lives in a block, which stays until FreeBlocks.
    CleanupNode* next = node->next;
    node->cleanup(node->object);
    node = next;
  }
}

void Arena::FreeBlocks() {
  Block* block = blocks_.load(std::memory_order_relaxed);
  while (block != nullptr) {
    Block* next = block->next;
    options_.block_dealloc(block, block->size);
    block = next;
  }
  blocks_.store(nullptr, std::memory_order_relaxed);
  hint_.store(nullptr, std::memory_order_relaxed);
  space_allocated_ = 0;
}

}  // namespace serix
}  // namespace zentrik
