/*
 * Exercises the arena through a fixture whose block allocator records the requested sizes, so
 * tests can compare exact block sizes as well as pointers. Each arena is a local of its test and
 * is gone before TearDown clears the recording pointer. The threaded tests join their threads
 * before they check results.
 */
#include "serix/arena.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace zentrik {
namespace serix {
namespace {

// Records the sizes of the blocks an arena takes.
std::vector<size_t>* recorded_blocks = nullptr;
// Arenas filled by several threads call RecordingAlloc concurrently, and the vector needs the
// lock.
std::mutex recorded_blocks_mutex;
void* RecordingAlloc(size_t size) {
  std::lock_guard<std::mutex> lock(recorded_blocks_mutex);
  if (recorded_blocks != nullptr) recorded_blocks->push_back(size);
  return ::operator new(size);
}

class ArenaTest : public ::testing::Test {
 protected:
  void SetUp() override { recorded_blocks = &blocks_; }
  void TearDown() override { recorded_blocks = nullptr; }
  ArenaOptions Options() {
    ArenaOptions options;
    options.block_alloc = &RecordingAlloc;
    return options;
  }
  std::vector<size_t> blocks_;
};

TEST_F(ArenaTest, FirstAllocationTakesA256ByteBlock) {
  Arena arena(Options());
  void* p = arena.AllocateAligned(10);
  ASSERT_EQ(blocks_, std::vector<size_t>({256}));
  EXPECT_EQ(arena.SpaceUsed(), 48u);  // 32-byte header + 16
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
  EXPECT_EQ(arena.SpaceAllocated(), 256u);
}

TEST_F(ArenaTest, BlocksDoubleUpToTheMaximum) {
  Arena arena(Options());
  // The first eight blocks hold 9, 20, 41, 84, 169 and three times 340 pieces of 24 bytes, 1343 in
  // all, so 4000 requests are enough to fill them.
  for (int i = 0; i < 4000; ++i) arena.AllocateAligned(24);
  ASSERT_GE(blocks_.size(), 8u);
  const std::vector<size_t> expected = {256, 512, 1024, 2048, 4096, 8192, 8192, 8192};
  EXPECT_EQ(std::vector<size_t>(blocks_.begin(), blocks_.begin() + 8), expected);
}

TEST_F(ArenaTest, LargeRequestGetsABlockOfItsOwn) {
  Arena arena(Options());
  arena.AllocateAligned(10000);
  EXPECT_EQ(blocks_, std::vector<size_t>({10032}));
}

TEST_F(ArenaTest, EachThreadFillsItsOwnBlocks) {
  Arena arena(Options());
  char* main_block = static_cast<char*>(arena.AllocateAligned(8));
  char* other = nullptr;
  std::thread t([&] { other = static_cast<char*>(arena.AllocateAligned(8)); });
  t.join();
  ASSERT_EQ(blocks_, std::vector<size_t>({256, 256}));
  // In separate 256-byte blocks the two pointers are at least 256 apart, as each sits 32 bytes
  // into its block; in a shared block they would be 8 apart.
  EXPECT_TRUE(other < main_block - 200 || other > main_block + 200);
  // The first thread continues in its own block.
  char* next = static_cast<char*>(arena.AllocateAligned(8));
  EXPECT_EQ(next, main_block + 8);
}

TEST_F(ArenaTest, ConcurrentAllocationsDoNotOverlap) {
  Arena arena(Options());
  std::vector<std::thread> threads;
  std::vector<std::vector<int*>> results(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        int* p = static_cast<int*>(arena.AllocateAligned(sizeof(int)));
        *p = t * 100000 + i;
        results[t].push_back(p);
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int t = 0; t < 4; ++t) {
    // Checked after all writes, so a slot handed to two threads would show the wrong value; i
    // stays below 100000, so each value is unique.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(*results[t][i], t * 100000 + i);
  }
}

std::vector<int>* cleanup_order = nullptr;
void RecordCleanup(void* value) { cleanup_order->push_back(*static_cast<int*>(value)); }

TEST_F(ArenaTest, CleanupsRunNewestFirst) {
  std::vector<int> order;
  cleanup_order = &order;
  int a = 1, b = 2, c = 3;
  {
    // The inner scope destroys the arena, and so runs the cleanups, while order and the three ints
    // still exist.
    Arena arena(Options());
    arena.AddCleanup(&a, &RecordCleanup);
    arena.AddCleanup(&b, &RecordCleanup);
    arena.AddCleanup(&c, &RecordCleanup);
  }
  EXPECT_EQ(order, std::vector<int>({3, 2, 1}));
  cleanup_order = nullptr;
}

TEST_F(ArenaTest, OwnedObjectsAndStringsAreReleased) {
  Arena arena(Options());
  arena.Own(new std::string(1000, 'x'));
  std::string* s = arena.CreateString();
  s->assign(500, 'y');
  std::vector<int>* v = Arena::Create<std::vector<int>>(&arena, 100, 7);
  EXPECT_EQ(v->size(), 100u);
  // Leak checking of the sanitizer build verifies the release.
}

}  // namespace
}  // namespace serix
}  // namespace zentrik
