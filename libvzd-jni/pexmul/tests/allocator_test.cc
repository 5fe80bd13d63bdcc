/*
 * Checks the scratch allocator through its cycle of Reserve, Commit, Resolve and Decommit: how
 * sizes are rounded, where blocks land, when storage is kept, and which misuse ends the process.
 * Storage survives a Decommit, so several tests run more than one cycle on the same allocator.
 */
#include "pexmul/allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pexmul {
namespace {

using Type = Allocator::ElementType;

// The third run needs one byte more than the 1024 held and so moves to 2048; the last needs only
// 100 bytes but keeps the larger block, since storage does not shrink.
TEST(AllocatorTest, StorageGrowsToPowersOfTwoAndIsReused) {
  struct Run {
    uint64_t bytes;
    uint64_t storage;
    bool same_block;
  };
  // Each run reserves one block of bytes on the same allocator.
  const std::vector<Run> runs = {
      {1000, 1024, false}, {1024, 1024, true}, {1025, 2048, false}, {100, 2048, true}};
  Allocator allocator;
  const void* previous = nullptr;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.bytes);
    allocator.Reserve(Type::Bytes, run.bytes);
    allocator.Commit();
    EXPECT_EQ(allocator.storage_size(), run.storage);
    if (run.same_block) {
      EXPECT_EQ(allocator.storage(), previous);
    }
    // The start of the storage is aligned to 64 bytes, so blocks rounded to 64 bytes are aligned
    // too.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(allocator.storage()) % 64, 0u);
    previous = allocator.storage();
    allocator.Decommit();
  }
}

TEST(AllocatorTest, BlocksAreRoundedTo64BytesAndResolveInOrder) {
  Allocator allocator;
  const auto a = allocator.Reserve(Type::Bytes, 10);
  const auto b = allocator.Reserve(Type::Int32, 17);  // 68 bytes -> 128
  const auto c = allocator.Reserve(Type::Bytes, 1);
  EXPECT_EQ(allocator.reserved_bytes(), 64u + 128u + 64u);
  allocator.Commit();
  auto* base = static_cast<const uint8_t*>(allocator.storage());
  EXPECT_EQ(allocator.Resolve(a), base);
  EXPECT_EQ(allocator.Resolve(b), base + 64);
  // 64 bytes of the first block plus 128 of the second put the third at 192.
  EXPECT_EQ(allocator.Resolve(c), base + 192);
  EXPECT_EQ(a.type_tag, 0);
  EXPECT_EQ(b.type_tag, 5);
  EXPECT_EQ(c.index, 2);
}

TEST(AllocatorTest, DecommitStartsANewGenerationOnTheSameStorage) {
  Allocator allocator;
  const auto first = allocator.Reserve(Type::Bytes, 100);
  allocator.Reserve(Type::Bytes, 100);
  allocator.Commit();
  EXPECT_TRUE(allocator.committed());
  const void* storage = allocator.storage();
  allocator.Decommit();
  EXPECT_FALSE(allocator.committed());
  const auto again = allocator.Reserve(Type::Bytes, 10);
  EXPECT_EQ(again.index, 0);
  // The index starts again at 0, so only the generation tells this handle from the first one of
  // the previous cycle.
  EXPECT_EQ(again.generation, first.generation + 1);
  allocator.Commit();
  EXPECT_EQ(allocator.storage(), storage);
}

TEST(AllocatorTest, CommitWithNothingReservedObtainsNothing) {
  Allocator allocator;
  allocator.Commit();
  // An empty commit still counts as committed, although there is no storage behind it.
  EXPECT_TRUE(allocator.committed());
  EXPECT_EQ(allocator.storage(), nullptr);
  EXPECT_EQ(allocator.storage_size(), 0u);
}

TEST(AllocatorDeathTest, StorageThatCannotBeObtainedEndsTheProcess) {
  EXPECT_DEATH(
      {
        Allocator allocator;
        allocator.Reserve(Type::Bytes, uint64_t{1} << 62);
        allocator.Commit();
      },
      // Without the address sanitizer the library reports it; with it the
      // sanitizer stops the oversized request first.
      "pexmul error: allocation failure|allocation-size-too-big|requested allocation size");
}

TEST(AllocatorDeathTest, ASixthBlockBetweenDecommitsEndsTheProcess) {
  EXPECT_DEATH(
      {
        Allocator allocator;
        for (int i = 0; i < 6; ++i) allocator.Reserve(Type::Bytes, 1);
      },
      "Check failed: .*too many scratch blocks");
}

}  // namespace
}  // namespace pexmul
