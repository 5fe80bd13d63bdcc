/*
 * Serves tensor storage from a table, guarded by one mutex, that maps each block's address to its
 * capacity and the size its user asked for. Allocate looks for a close-fitting free block, then
 * for one to grow, and only then calls malloc. Release marks a block free and trims the table when
 * too much lies idle. The first allocation creates the table and the release that ends all use
 * deletes it.
 */
#include "research/sorvik/learning/nelvo/tensor_memory_pool.h"

#include <cstdlib>
#include <unordered_map>

#include "base/logging.h"
#include "base/port/mutex.h"
#include "research/sorvik/learning/nelvo/tensor.h"

namespace sorvik {
namespace nelvo {
namespace {

struct PoolBlock {
  uint64_t capacity;  // bytes the block holds
  uint64_t in_use_size;  // bytes its current user asked for; 0: free
};

struct PoolTable {
  std::unordered_map<void*, PoolBlock> blocks;
  uint64_t in_use_bytes = 0;
  uint64_t held_bytes = 0;
};

base::Mutex pool_mutex(base::LINKER_INITIALIZED);
// Null until the first allocation and again once nothing is in use.
PoolTable* pool_table = nullptr;

// The caller holds pool_mutex. The capacity is subtracted before the erase, which destroys the
// entry and yields the next iterator.
void FreeFreeBlocks(PoolTable* table) {
  for (auto it = table->blocks.begin(); it != table->blocks.end();) {
    if (it->second.in_use_size == 0) {
      free(it->first);
      table->held_bytes -= it->second.capacity;
      it = table->blocks.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

void* TensorMemoryPool::Allocate(uint64_t bytes) {
  // No block is ever recorded with a size of 0, which leaves that value free to mark idle blocks.
  if (bytes == 0) return nullptr;
  base::MutexLock lock(&pool_mutex);
  if (pool_table == nullptr) pool_table = new PoolTable;
  PoolTable* table = pool_table;

  // Reuse the smallest free block that holds the request and is less than
  // twice its size.
  auto reuse = table->blocks.end();
  for (auto it = table->blocks.begin(); it != table->blocks.end(); ++it) {
    const PoolBlock& b = it->second;
    // For a request of 100 bytes, capacities 100 to 199 qualify; 200 is skipped since 200 / 2 >=
    // 100. Halving the capacity avoids overflow from doubling the request.
    if (b.in_use_size != 0 || b.capacity < bytes || b.capacity / 2 >= bytes) continue;
    if (reuse == table->blocks.end() || b.capacity < reuse->second.capacity) reuse = it;
  }
  if (reuse != table->blocks.end()) {
    // The block keeps its full capacity, so held_bytes does not change.
    reuse->second.in_use_size = bytes;
    table->in_use_bytes += bytes;
    return reuse->first;
  }

  // Else grow the largest free block of at least half the request.
  auto grow = table->blocks.end();
  for (auto it = table->blocks.begin(); it != table->blocks.end(); ++it) {
    const PoolBlock& b = it->second;
    if (b.in_use_size != 0 || b.capacity >= bytes || b.capacity < bytes / 2) continue;
    if (grow == table->blocks.end() || b.capacity > grow->second.capacity) grow = it;
  }
  void* block;
  if (grow != table->blocks.end()) {
    // Read before the entry is erased. As realloc may move the block, the entry is removed and
    // entered again under the new address.
    const uint64_t old_capacity = grow->second.capacity;
    void* old_block = grow->first;
    block = realloc(old_block, bytes);
    CHECK_AT(kTensorStorageSource, 262, block != nullptr) << "Out of memory: " << bytes << " bytes.";
    table->blocks.erase(grow);
    table->held_bytes -= old_capacity;
  } else {
    block = malloc(bytes);
    CHECK_AT(kTensorStorageSource, 262, block != nullptr) << "Out of memory: " << bytes << " bytes.";
  }
  table->blocks[block] = PoolBlock{bytes, bytes};
  table->held_bytes += bytes;
  table->in_use_bytes += bytes;
  return block;
}

void TensorMemoryPool::Release(void* block, uint64_t bytes) {
  if (block == nullptr) return;
  base::MutexLock lock(&pool_mutex);
  CHECK_AT(kTensorStorageSource, 290, pool_table != nullptr) << "Block not from the pool.";
  PoolTable* table = pool_table;
  auto it = table->blocks.find(block);
  CHECK_AT(kTensorStorageSource, 292, it != table->blocks.end()) << "Block not from the pool.";
  it->second.in_use_size = 0;
  // The total stays right only if `bytes` equals the size passed to Allocate.
  table->in_use_bytes -= bytes;
  // With three blocks of 100 bytes, the first release leaves 300 held against 200 in use and frees
  // nothing. The second leaves 100 in use, and both idle blocks go.
  if (table->held_bytes > 2 * table->in_use_bytes) FreeFreeBlocks(table);
  if (table->in_use_bytes == 0) {
    FreeFreeBlocks(table);
    delete table;
    pool_table = nullptr;
  }
}

void TensorMemoryPool::ReleaseUnused() {
  base::MutexLock lock(&pool_mutex);
  // No block's use exceeds its capacity, so equal totals mean that there is no free block to look
  // for.
  if (pool_table != nullptr && pool_table->in_use_bytes != pool_table->held_bytes) {
    FreeFreeBlocks(pool_table);
  }
}

TensorMemoryPool::Counters TensorMemoryPool::GetCounters() {
  base::MutexLock lock(&pool_mutex);
  Counters c{false, 0, 0, 0};
  if (pool_table == nullptr) return c;
  c.table_exists = true;
  c.in_use_bytes = pool_table->in_use_bytes;
  c.held_bytes = pool_table->held_bytes;
  for (const auto& entry : pool_table->blocks) {
    if (entry.second.in_use_size == 0) ++c.free_blocks;
  }
  return c;
}

}  // namespace nelvo
}  // namespace sorvik
