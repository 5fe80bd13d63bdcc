#include "serix/repeated_field.h"

#include <string>

#include "gtest/gtest.h"
#include "serix/arena.h"

namespace zentrik {
namespace serix {
namespace {

TEST(RepeatedScalarFieldTest, GrowthCapacities) {
  RepeatedScalarField<int64_t> field;
  EXPECT_EQ(field.Capacity(), 0);
  field.Add(1);
  EXPECT_EQ(field.Capacity(), 4);
  for (int i = 0; i < 4; ++i) field.Add(i);
  EXPECT_EQ(field.Capacity(), 8);
  field.Reserve(100);
  EXPECT_EQ(field.Capacity(), 100);
  field.Reserve(3);
  EXPECT_EQ(field.Capacity(), 100);
  RepeatedScalarField<int64_t> copy(field);
  EXPECT_EQ(copy.size(), 5);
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
  field.Clear();
  EXPECT_EQ(field.AllocatedSize(), 5);
  EXPECT_EQ(field.Add(), first);
  field.RemoveLast();
  EXPECT_EQ(field.size(), 0);
  RepeatedPtrField<std::string> other;
  for (int i = 0; i < 10; ++i) other.Add()->assign(std::to_string(i));
  field.MergeFrom(other);
  EXPECT_EQ(field.size(), 10);
  EXPECT_EQ(field.AllocatedSize(), 10);
  EXPECT_EQ(field.Mutable(0), first);
  EXPECT_EQ(field[9], "9");
  int count = 0;
  for (const std::string& s : field) count += s.empty() ? 0 : 1;
  EXPECT_EQ(count, 10);
}

}  // namespace
}  // namespace serix
}  // namespace zentrik
