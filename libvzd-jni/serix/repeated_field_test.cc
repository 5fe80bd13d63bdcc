/*
 * Checks when repeated fields share storage and when they copy it, by comparing element addresses
 * before and after growth, swaps and moves. Two heap fields exchange or hand over their blocks, so
 * the addresses survive; once an arena is on one side, the elements are copied and a field stays
 * with the arena it was built on. The string tests add a second matter, the reuse of element
 * objects that a cleared field still holds. Several tests let an arena die before reading the
 * result, so a block left behind in it would show up as a use after free.
 */
#include "serix/repeated_field.h"

#include <string>

#include "gtest/gtest.h"
#include "serix/arena.h"

namespace zentrik {
namespace serix {
namespace {

// Pins exact capacities: the first Add takes the block from 0 to 4 slots, the fifth from 4 to 8,
// and Reserve(100) gives exactly 100.
TEST(RepeatedScalarFieldTest, GrowthCapacities) {
  RepeatedScalarField<int64_t> field;
  EXPECT_EQ(field.Capacity(), 0);
  field.Add(1);
  EXPECT_EQ(field.Capacity(), 4);
  for (int i = 0; i < 4; ++i) field.Add(i);
  EXPECT_EQ(field.Capacity(), 8);
  field.Reserve(100);
  EXPECT_EQ(field.Capacity(), 100);
  // A Reserve below the present capacity is a no-op; it never shrinks the block.
  field.Reserve(3);
  EXPECT_EQ(field.Capacity(), 100);
  RepeatedScalarField<int64_t> copy(field);
  EXPECT_EQ(copy.size(), 5);
  // The copy is sized to the 5 elements, not to the source's capacity of 100. Its last element is
  // 3 because the loop added 0 to 3 after the leading 1.
  EXPECT_EQ(copy.Capacity(), 5);
  EXPECT_EQ(copy[4], 3);
}

TEST(RepeatedScalarFieldTest, ArenaBlocksAndSwapAcrossArenas) {
  Arena arena1;
  Arena arena2;
  RepeatedScalarField<int32_t> a(&arena1);
  RepeatedScalarField<int32_t> b(&arena2);
  EXPECT_EQ(a.GetArena(), &arena1);
  a.Add(1);
  a.Add(2);
  b.Add(9);
  // Kept to show that b ends up with a block of its own: arena1 owns this one, and b must not
  // depend on that arena's lifetime.
  const int32_t* a_data = a.data();
  a.Swap(&b);
  // Each field keeps its arena; the contents were copied across.
  EXPECT_EQ(a.GetArena(), &arena1);
  EXPECT_EQ(b.GetArena(), &arena2);
  ASSERT_EQ(a.size(), 1);
  EXPECT_EQ(a[0], 9);
  ASSERT_EQ(b.size(), 2);
  EXPECT_EQ(b[1], 2);
  EXPECT_NE(b.data(), a_data);
  RepeatedScalarField<int32_t> heap;
  heap.Add(5);
  heap.Swap(&a);
  EXPECT_EQ(heap[0], 9);
  EXPECT_EQ(a[0], 5);
  EXPECT_EQ(heap.GetArena(), nullptr);
}

// Neither field has an arena, which counts as the same owner, so Swap trades the blocks and the
// address moves from a to b.
TEST(RepeatedScalarFieldTest, SameArenaSwapExchangesBlocks) {
  RepeatedScalarField<float> a;
  RepeatedScalarField<float> b;
  a.Add(1.0f);
  const float* data = a.data();
  a.Swap(&b);
  EXPECT_EQ(b.data(), data);
  EXPECT_EQ(a.size(), 0);
}

TEST(RepeatedPtrFieldTest, StringsOnAnArenaAndSwapAcrossArenas) {
  Arena arena;
  RepeatedPtrField<std::string> on_arena(&arena);
  // A hundred characters do not fit a string's inline buffer in the common standard libraries, so
  // the swap has to carry separately allocated text across.
  on_arena.Add()->assign(100, 'a');
  RepeatedPtrField<std::string> heap;
  heap.Add()->assign("h");
  heap.Add()->assign("i");
  on_arena.Swap(&heap);
  ASSERT_EQ(on_arena.size(), 2);
  EXPECT_EQ(on_arena[1], "i");
  EXPECT_EQ(heap[0], std::string(100, 'a'));
  EXPECT_EQ(heap.GetArena(), nullptr);
}

TEST(RepeatedPtrFieldTest, SwapElementsMovesPointers) {
  RepeatedPtrField<std::string> field;
  for (const char* s : {"a", "b", "c"}) field.Add()->assign(s);
  // The address of the string object, not its text: after the swap index 0 must yield this very
  // object, which a swap by value would not give.
  std::string* c = field.Mutable(2);
  field.SwapElements(0, 2);
  EXPECT_EQ(field[0], "c");
  EXPECT_EQ(field[2], "a");
  EXPECT_EQ(field.Mutable(0), c);
  field.SwapElements(1, 1);
  EXPECT_EQ(field[1], "b");
}

TEST(RepeatedPtrFieldTest, GrowthAndReuse) {
  RepeatedPtrField<std::string> field;
  for (int i = 0; i < 5; ++i) field.Add()->assign("x");
  EXPECT_EQ(field.Capacity(), 8);
  std::string* first = field.Mutable(0);
  // Clear sets the size to 0 but keeps the five string objects, so the next Add returns the first
  // of them instead of allocating.
  field.Clear();
  EXPECT_EQ(field.AllocatedSize(), 5);
  EXPECT_EQ(field.Add(), first);
  field.RemoveLast();
  EXPECT_EQ(field.size(), 0);
  RepeatedPtrField<std::string> other;
  for (int i = 0; i < 10; ++i) other.Add()->assign(std::to_string(i));
  // The merge starts at size 0 with 5 spare objects: it refills those and allocates 5 more, hence
  // 10 allocated rather than 15, with the first still in place.
  field.MergeFrom(other);
  EXPECT_EQ(field.size(), 10);
  EXPECT_EQ(field.AllocatedSize(), 10);
  EXPECT_EQ(field.Mutable(0), first);
  EXPECT_EQ(field[9], "9");
  int count = 0;
  for (const std::string& s : field) count += s.empty() ? 0 : 1;
  EXPECT_EQ(count, 10);
}

// Moves take a heap field's block (the same element addresses afterwards)
// and leave the source empty and usable; a source on an arena is copied,
// and the copy outlives the arena (ASan catches a block or element left
// shared with it).
TEST(RepeatedScalarFieldTest, MovesTakeHeapBlocksAndCopyArenaOnes) {
  RepeatedScalarField<int64_t> heap;
  for (int i = 0; i < 5; ++i) heap.Add(i);
  const int64_t* data = heap.data();
  RepeatedScalarField<int64_t> moved(std::move(heap));
  EXPECT_EQ(moved.data(), data);
  ASSERT_EQ(moved.size(), 5);
  EXPECT_EQ(moved[4], 4);
  EXPECT_EQ(heap.size(), 0);  // NOLINT(bugprone-use-after-move)
  // The emptied source must be able to grow a new block; writing here must not reach the one that
  // `moved` took.
  heap.Add(7);
  EXPECT_EQ(heap[0], 7);

  RepeatedScalarField<int64_t> assigned;
  // Gives the target contents of its own, so that the move assignment can be seen to swap: the 9
  // turns up in `moved` afterwards.
  assigned.Add(9);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.data(), data);
  ASSERT_EQ(moved.size(), 1);  // NOLINT(bugprone-use-after-move): holds what `assigned` held
  EXPECT_EQ(moved[0], 9);
  RepeatedScalarField<int64_t>& self = assigned;
  assigned = std::move(self);
  EXPECT_EQ(assigned.size(), 5);

  // Declared outside the block so that it outlives the arena and is read after the arena is gone.
  RepeatedScalarField<int64_t> from_arena;
  {
    Arena arena;
    RepeatedScalarField<int64_t> on_arena(&arena);
    on_arena.Add(3);
    RepeatedScalarField<int64_t> copied(std::move(on_arena));
    EXPECT_EQ(copied.GetArena(), nullptr);
    // NOLINTNEXTLINE(bugprone-use-after-move): a source on an arena keeps its elements
    EXPECT_NE(copied.data(), on_arena.data());
    EXPECT_EQ(on_arena.size(), 1);
    from_arena = std::move(copied);
    RepeatedScalarField<int64_t> arena_target(&arena);
    // Heap source, arena target: the target cannot adopt a heap block, so the five elements are
    // copied into its arena and the address differs.
    arena_target = std::move(assigned);
    EXPECT_EQ(arena_target.GetArena(), &arena);
    EXPECT_EQ(arena_target.size(), 5);
    EXPECT_NE(arena_target.data(), data);
  }
  ASSERT_EQ(from_arena.size(), 1);
  EXPECT_EQ(from_arena[0], 3);
  from_arena.Add(4);
}

TEST(RepeatedPtrFieldTest, MovesTakeHeapElementsAndCopyArenaOnes) {
  RepeatedPtrField<std::string> heap;
  for (const char* s : {"a", "b"}) heap.Add()->assign(s);
  std::string* first = heap.Mutable(0);
  RepeatedPtrField<std::string> moved(std::move(heap));
  EXPECT_EQ(moved.Mutable(0), first);
  EXPECT_EQ(heap.size(), 0);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(heap.AllocatedSize(), 0);
  heap.Add()->assign("c");

  heap = std::move(moved);
  EXPECT_EQ(heap.Mutable(0), first);
  ASSERT_EQ(moved.size(), 1);  // NOLINT(bugprone-use-after-move): holds what `heap` held
  EXPECT_EQ(moved[0], "c");

  RepeatedPtrField<std::string> from_arena;
  {
    Arena arena;
    RepeatedPtrField<std::string> on_arena(&arena);
    on_arena.Add()->assign(100, 'z');
    from_arena = std::move(on_arena);
    EXPECT_NE(from_arena.Mutable(0), on_arena.Mutable(0));  // NOLINT(bugprone-use-after-move)
    RepeatedPtrField<std::string> arena_target(&arena);
    // At this point `heap` holds "a" and "b" again, taken back from `moved`. The copy leaves them
    // there, which the size check after the block relies on.
    arena_target = std::move(heap);
    EXPECT_EQ(arena_target.GetArena(), &arena);
    EXPECT_EQ(arena_target[1], "b");
    EXPECT_NE(arena_target.Mutable(0), first);
    RepeatedPtrField<std::string> copied(std::move(arena_target));
    EXPECT_EQ(copied.GetArena(), nullptr);
    EXPECT_EQ(copied[0], "a");
  }
  ASSERT_EQ(from_arena.size(), 1);
  EXPECT_EQ(from_arena[0], std::string(100, 'z'));
  EXPECT_EQ(heap.size(), 2);  // NOLINT(bugprone-use-after-move): the assignment copied
}

}  // namespace
}  // namespace serix
}  // namespace zentrik
