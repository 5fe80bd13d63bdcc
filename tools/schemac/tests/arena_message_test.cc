/*
 * Checks that a message made on an arena puts its sub-messages on the same arena, and that the
 * class works on the heap too. Serialized bytes are the common form: they are parsed back into an
 * arena message or compared with those of a heap copy. The arena is declared before the messages
 * made on it, and those are never deleted by hand.
 */
#include "arena_enabled.sx.h"
#include "gtest/gtest.h"
#include "serix/arena.h"

namespace {

using schemac_test::ArenaChild;
using schemac_test::ArenaMessage;
using zentrik::serix::Arena;

TEST(ArenaMessageTest, EverythingLivesOnTheArena) {
  Arena arena;
  ArenaMessage* m = Arena::CreateMessage<ArenaMessage>(&arena);
  EXPECT_EQ(m->GetArena(), &arena);
  m->set_s("string");
  m->mutable_child()->set_name("child");
  EXPECT_EQ(m->child().GetArena(), &arena);
  m->add_children()->set_name("c");
  m->add_numbers(1);
  m->add_strings("s");
  const std::string bytes = m->SerializeAsString();
  // 0x78 is 15 << 3 | 0, a varint key, and 0x01 its value, so the unknown bytes number exactly
  // two.
  ASSERT_TRUE(m->ParseFromString(bytes + std::string("\x78\x01", 2)));  // unknown field 15
  EXPECT_EQ(m->unknown_fields().size(), 2u);
  EXPECT_EQ(m->GetArena(), &arena);
  EXPECT_GT(arena.SpaceAllocated(), 0u);
  // Nothing is deleted one by one: the arena reclaims it all (checked by ASan).
}

TEST(ArenaMessageTest, OneofsAndExtensionsOnTheArena) {
  Arena arena;
  ArenaMessage* m = Arena::CreateMessage<ArenaMessage>(&arena);
  m->mutable_picked_child()->set_name("c");
  EXPECT_EQ(m->picked_child().GetArena(), &arena);
  m->set_picked_text("t");
  EXPECT_EQ(m->pick_case(), ArenaMessage::kPickedText);
  m->MutableExtension(schemac_test::ArenaExtension::arena_ext)->set_v(3);
  const std::string bytes = m->SerializeAsString();
  ArenaMessage* parsed = Arena::CreateMessage<ArenaMessage>(&arena);
  ASSERT_TRUE(parsed->ParseFromString(bytes));
  EXPECT_EQ(parsed->picked_text(), "t");
  EXPECT_EQ(parsed->GetExtension(schemac_test::ArenaExtension::arena_ext).v(), 3);
  parsed->Clear();
  EXPECT_EQ(parsed->pick_case(), ArenaMessage::PICK_NOT_SET);
  ArenaMessage heap(*m);
  EXPECT_EQ(heap.SerializeAsString(), bytes);
}

TEST(ArenaMessageTest, SwapAcrossArenasCopies) {
  Arena arena1;
  Arena arena2;
  ArenaMessage* a = Arena::CreateMessage<ArenaMessage>(&arena1);
  ArenaMessage* b = Arena::CreateMessage<ArenaMessage>(&arena2);
  a->mutable_child()->set_name("a");
  b->add_strings("b");
  // Each message stays on its own arena, so the contents have to be copied and not exchanged by
  // pointer: b's new child must belong to arena2, since arena1 may be destroyed first.
  a->Swap(b);
  EXPECT_EQ(a->strings(0), "b");
  EXPECT_EQ(b->child().name(), "a");
  EXPECT_EQ(b->child().GetArena(), &arena2);
  EXPECT_EQ(a->GetArena(), &arena1);
  ArenaMessage heap;
  heap.set_n(3);
  heap.Swap(a);
  EXPECT_EQ(a->n(), 3);
  EXPECT_EQ(heap.strings(0), "b");
}

TEST(ArenaMessageTest, HeapMessagesOfAnArenaClass) {
  ArenaMessage m;
  EXPECT_EQ(m.GetArena(), nullptr);
  m.mutable_child()->set_name("x");
  m.add_children();
  ArenaMessage* n = m.New();
  n->CopyFrom(m);
  EXPECT_EQ(n->child().name(), "x");
  // New() on a heap message returns a heap message that the caller owns.
  delete n;
}

}  // namespace
