// The tensor memory pool, step by step: which block serves a request, and
// the counters after every step.
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/tensor_memory_pool.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"

namespace sorvik {
namespace nelvo {
namespace {

// Each step makes one call on the pool and states the counters expected straight after it. The
// test at the end of the tables plays a case's steps in order and keeps a map from block names to
// addresses. A released name stays in that map, so a later step can say "=A" and mean the address
// A had while it was in use. The cases share one static pool, so each must give back all it took
// before the next one starts.
struct Step {
  char op;  // 'a' allocate, 'r' release, 'u' release unused
  char block;  // the name of the block allocated or released
  uint64_t bytes;
  // For 'a': the earlier block whose address must be returned ('=' + name),
  // a new address ('+'), or either ('?', a block grown in place or moved).
  std::string served_by;
  // The counters after the step: in use, held, free blocks.
  uint64_t in_use;
  // Bytes in use plus the bytes of free blocks kept for reuse, counted at the blocks' real sizes:
  // a request of 2400 served by a block of 4000 leaves this at 8000.
  uint64_t held;
  int free_blocks;
};

struct PoolCase {
  const char* name;
  std::vector<Step> steps;
};

// K stays in use to keep the pool alive. After A is released, 8000 bytes are held against 4000 in
// use; that is exactly twice, not more, so A survives as a free block.
const std::vector<Step> kOneFree4000 = {
    {'a', 'K', 4000, "+", 4000, 4000, 0},
    {'a', 'A', 4000, "+", 8000, 8000, 0},
    {'r', 'A', 4000, "", 4000, 8000, 1},
};
// K is large enough that both releases leave free blocks behind: 13500 held is below twice the
// 7000 in use. A smaller K, such as 6000, would get them freed.
const std::vector<Step> kFree3000And3500 = {
    {'a', 'K', 7000, "+", 7000, 7000, 0},
    {'a', 'A', 3000, "+", 10000, 10000, 0},
    {'a', 'B', 3500, "+", 13500, 13500, 0},
    {'r', 'A', 3000, "", 10500, 13500, 1},
    {'r', 'B', 3500, "", 7000, 13500, 2},
};

// The setup is taken by value, so appending to it leaves the shared constant list unchanged for
// the next case.
std::vector<Step> Then(std::vector<Step> setup, const std::vector<Step>& more) {
  setup.insert(setup.end(), more.begin(), more.end());
  return setup;
}

// The setups must be defined above this table, since it copies them during static initialization.
// The limits, with a free block of 4000: a request of 2400 reuses it, as 4000 is below 4800; 1900
// does not, as 4000 is above 3800; 5000 grows it, as 4000 is above 2500. With free blocks of 3000
// and 3500, a request of 8000 needs at least 4000 to grow one, so a new block brings the held
// bytes from 13500 to 21500.
const std::vector<PoolCase> kCases = {
    {"a free block less than twice the request is reused as it is",
     Then(kOneFree4000, {{'a', 'X', 2400, "=A", 6400, 8000, 0}})},
    {"a free block of twice the request or more is not reused",
     Then(kOneFree4000, {{'a', 'X', 1900, "+", 5900, 9900, 1}})},
    {"a free block of at least half the request grows to it",
     Then(kOneFree4000, {{'a', 'X', 5000, "?", 9000, 9000, 0}})},
    {"the smallest fitting free block is taken",
     Then(kFree3000And3500, {{'a', 'X', 2000, "=A", 9000, 13500, 1}})},
    {"blocks below half the request do not grow",
     Then(kFree3000And3500, {{'a', 'X', 8000, "+", 15000, 21500, 2}})},
    {"holding more than twice the bytes in use frees every free block",
     {{'a', 'K', 1000, "+", 1000, 1000, 0},
      {'a', 'A', 4000, "+", 5000, 5000, 0},
      {'a', 'F', 1000, "+", 6000, 6000, 0},
      {'r', 'F', 1000, "", 5000, 6000, 1},
      {'r', 'A', 4000, "", 1000, 1000, 0}}},
    {"a block released beside one of its size is reused again and again",
     {{'a', 'H', 256, "+", 256, 256, 0},
      {'a', 'P', 256, "+", 512, 512, 0},
      {'r', 'P', 256, "", 256, 512, 1},
      {'a', 'Q', 256, "=P", 512, 512, 0},
      {'r', 'Q', 256, "", 256, 512, 1},
      {'a', 'R', 256, "=P", 512, 512, 0},
      {'r', 'R', 256, "", 256, 512, 1}}},
    {"release unused frees the free blocks and keeps the used ones",
     Then(kOneFree4000, {{'u', 0, 0, "", 4000, 4000, 0}, {'u', 0, 0, "", 4000, 4000, 0}})},
    {"a block is recorded at the size asked, not the size it has",
     Then(kOneFree4000, {{'a', 'X', 2400, "=A", 6400, 8000, 0},
                         {'r', 'X', 2400, "", 4000, 8000, 1},
                         {'a', 'Y', 3000, "=A", 7000, 8000, 0}})},
};

TEST(TensorMemoryPoolTest, EachRequestIsServedAsTheRulesSay) {
  for (const PoolCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A block left over from the case before would still have a table here, and its bytes would
    // shift every counter below.
    ASSERT_FALSE(TensorMemoryPool::GetCounters().table_exists);
    std::map<char, void*> blocks;
    std::map<char, uint64_t> sizes;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      if (s.op == 'a') {
        void* p = TensorMemoryPool::Allocate(s.bytes);
        ASSERT_NE(p, nullptr);
        if (s.served_by[0] == '=') {
          EXPECT_EQ(p, blocks.at(s.served_by[1]));
        } else if (s.served_by[0] == '+') {
          // The comparison includes released blocks, whose addresses are still in the map. It is
          // sound because no '+' step follows a step that frees memory, so the system allocator
          // has no old address to hand out again.
          for (const auto& b : blocks) EXPECT_NE(p, b.second) << b.first;
        }
        blocks[s.block] = p;
        sizes[s.block] = s.bytes;
      } else if (s.op == 'r') {
        TensorMemoryPool::Release(blocks.at(s.block), s.bytes);
        // Only the size is dropped: this map lists what is still in use, for the cleanup after the
        // steps, while the address stays for later '=' checks.
        sizes.erase(s.block);
      } else {
        TensorMemoryPool::ReleaseUnused();
      }
      const TensorMemoryPool::Counters n = TensorMemoryPool::GetCounters();
      // Holds after every step because the first block of each case is not released by its steps.
      EXPECT_TRUE(n.table_exists);
      EXPECT_EQ(n.in_use_bytes, s.in_use);
      EXPECT_EQ(n.held_bytes, s.held);
      EXPECT_EQ(n.free_blocks, s.free_blocks);
    }
    // Releasing the rest empties the pool and removes its table.
    for (const auto& b : sizes) TensorMemoryPool::Release(blocks.at(b.first), b.second);
    EXPECT_FALSE(TensorMemoryPool::GetCounters().table_exists);
  }
}

// None of the three calls may create the table, and the last one must also cope with there being
// none.
TEST(TensorMemoryPoolTest, NothingIsRecordedForZeroBytesOrANullBlock) {
  EXPECT_EQ(TensorMemoryPool::Allocate(0), nullptr);
  TensorMemoryPool::Release(nullptr, 100);
  TensorMemoryPool::ReleaseUnused();
  EXPECT_FALSE(TensorMemoryPool::GetCounters().table_exists);
}

TEST(TensorMemoryPoolTest, TheNextAllocationAfterTeardownStartsAFreshPool) {
  void* a = TensorMemoryPool::Allocate(100);
  TensorMemoryPool::Release(a, 100);
  EXPECT_FALSE(TensorMemoryPool::GetCounters().table_exists);
  void* b = TensorMemoryPool::Allocate(50);
  const TensorMemoryPool::Counters n = TensorMemoryPool::GetCounters();
  // Counters that had survived the teardown would show up here: the old block of 100 bytes would
  // make the held bytes 150 or leave a free block.
  EXPECT_EQ(n.in_use_bytes, 50u);
  EXPECT_EQ(n.held_bytes, 50u);
  EXPECT_EQ(n.free_blocks, 0);
  TensorMemoryPool::Release(b, 50);
}

// The two calls differ only in the pool's state. With nothing allocated, the check for the table
// fails first; once a block of 8 bytes exists, the table is there and the lookup of the address
// fails instead. A death test runs its statement in a child process, so the parent's pool is
// untouched and the block must still be released at the end.
TEST(TensorMemoryPoolDeathTest, ReleasingABlockThePoolDoesNotHoldIsFatal) {
  int outside = 0;
  EXPECT_DEATH(TensorMemoryPool::Release(&outside, 4),
               testing::FatalPattern("tensor_storage", 290, "Check failed: pool_table != nullptr "));
  void* a = TensorMemoryPool::Allocate(8);
  EXPECT_DEATH(TensorMemoryPool::Release(&outside, 4),
               testing::FatalPattern("tensor_storage", 292,
                                     "Check failed: it != table->blocks.end() "));
  TensorMemoryPool::Release(a, 8);
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
