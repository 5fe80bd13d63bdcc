// Moves of generated messages. For every field kind the moved-to message
// writes the original's bytes, the moved-from message is left empty (by
// construction) or holds the target's previous contents (by assignment) and
// stays usable; a heap message's strings, sub-messages, elements and
// unknown fields are taken over, not copied; a message on an arena is copied
// instead, so that each side owns what it holds (ASan catches a double free
// or a use of memory that went with an arena).
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "arena_enabled.sx.h"
#include "bytes_util.h"
#include "enums.sx.h"
#include "extendable.sx.h"
#include "extension.sx.h"
#include "gtest/gtest.h"
#include "naming.sx.h"
#include "nested.sx.h"
#include "oneof.sx.h"
#include "repeated.sx.h"
#include "required.sx.h"
#include "scalars.sx.h"
#include "serix/arena.h"

namespace {

using schemac_test::ArenaChild;
using schemac_test::ArenaExtension;
using schemac_test::ArenaMessage;
using schemac_test::Choice;
using schemac_test::Defaults;
using schemac_test::Empty;
using schemac_test::Extendable;
using schemac_test::Keywords;
using schemac_test::Paint;
using schemac_test::Repeated;
using schemac_test::Scalars;
using schemac_test::Shape;
using schemac_test::deep::Node;
using schemac_test::deep::Outer;
using schemac_test::ext::Payload;
using schemac_testing::Bytes;
using schemac_testing::Hex;
using zentrik::serix::Arena;

// Longer than any short-string buffer, so a moved string keeps its bytes'
// address only when the string object itself was taken over.
const std::string kLong(64, 'q');

// Field 1000 as a varint: unknown to every message here.
std::string UnknownField() { return Bytes({0xc0, 0x3e, 0x05}); }

void FillScalars(Scalars* m) {
  m->set_i32(-2);
  m->set_i64(-3);
  m->set_u32(300);
  m->set_u64(4294967296u);
  m->set_s32(-4);
  m->set_s64(-5);
  m->set_f32(6);
  m->set_f64(7);
  m->set_sf32(-8);
  m->set_sf64(-9);
  m->set_fl(1.5f);
  m->set_db(-2.25);
  m->set_b(true);
  m->set_s(kLong);
  m->set_by(std::string("\0\xff", 2));
  m->set_far(1);
}

// Strings with declared defaults: one written, one left at its default.
void FillDefaults(Defaults* m) {
  m->set_s(kLong);
  m->set_i32(0);
  m->set_b(false);
}

void FillNested(Outer* m) {
  m->mutable_inner()->set_label(kLong);
  m->mutable_inner()->set_mode(Outer::ON);
  m->add_inners()->set_label("a");
  m->add_inners()->set_mode(Outer::OFF);
  m->mutable_blob()->set_a(3);
  m->add_entry()->set_key("k");
}

void FillTree(Node* m) {
  m->set_value(1);
  m->mutable_child()->set_value(2);
  m->mutable_child()->mutable_child()->add_children()->set_value(3);
  m->add_children()->mutable_child()->set_value(4);
}

void FillRepeated(Repeated* m) {
  for (int i = 0; i < 5; ++i) {
    m->add_ints(-i);
    m->add_packed_ints(i * 1000);
    m->add_fixeds(i);
    m->add_packed_doubles(i * 0.5);
    m->add_names(i == 0 ? kLong : std::to_string(i));
    m->add_items()->set_id(i);
    m->add_packed_floats(i * 0.25f);
    m->add_zigzags(-i * 7);
    m->add_flags(i % 2 == 0);
  }
}

void FillEnums(Paint* m) {
  m->set_shade(schemac_test::NEGATIVE);
  m->add_shades(schemac_test::LIGHT);
  m->add_packed_shades(schemac_test::DARK);
  m->add_packed_shades(schemac_test::NEGATIVE);
  m->set_with_default(schemac_test::LIGHT);
}

void FillOneofNumber(Choice* m) {
  m->set_before(1);
  m->set_number(2);
  m->set_after(3);
}

void FillOneofText(Choice* m) { m->set_text(kLong); }

void FillOneofLeaf(Choice* m) {
  m->mutable_leaf()->set_n(4);
  m->mutable_leaf()->add_values(5);
}

void FillRequired(Shape* m) {
  m->mutable_anchor()->set_x(1);
  m->mutable_anchor()->set_y(2);
  m->add_corners()->set_x(3);
  m->mutable_corners(0)->set_y(4);
  m->set_name("shape");
}

void FillUnknownOnly(Empty* m) { m->mutable_unknown_fields()->assign(Bytes({0x08, 0x07})); }

void FillUnknownAndKnown(Scalars* m) {
  ASSERT_TRUE(m->ParseFromString(Bytes({0x08, 0x01, 0x98, 0x01, 0x02})));  // i32 1, unknown 19
  m->set_s(kLong);
}

void FillExtensions(Extendable* m) {
  m->set_a(1);
  m->MutableExtension(Payload::payload)->set_v(9);
  m->MutableExtension(schemac_test::ext::other)->set_s(kLong);
  m->set_b(2);
}

void FillKeywords(Keywords* m) {
  m->set_class_(1);
  m->set_new_(kLong);
  m->add_delete_(2);
  m->mutable_default_();
}

// Every field kind in a message of a class with arena support, on the heap.
void FillArenaClass(ArenaMessage* m) {
  m->set_n(1);
  m->set_s(kLong);
  m->mutable_child()->set_name("child");
  m->add_children()->set_name(kLong);
  m->add_numbers(7);
  m->add_strings("s");
  m->mutable_picked_child()->set_name("picked");
  m->MutableExtension(ArenaExtension::arena_ext)->set_v(3);
  m->mutable_unknown_fields()->append(UnknownField());
}

void FillArenaClassText(ArenaMessage* m) { m->set_picked_text(kLong); }

// Move construction, move assignment, self-move and vector growth of one
// class, with its contents made by `fill`.
template <typename T, void (*fill)(T*)>
void CheckMoves() {
  static_assert(std::is_nothrow_move_constructible<T>::value, "vectors must move, not copy");
  static_assert(std::is_nothrow_move_assignable<T>::value, "");
  T original;
  fill(&original);
  const std::string bytes = original.SerializeAsString();
  ASSERT_FALSE(bytes.empty());

  T moved(std::move(original));
  EXPECT_EQ(Hex(moved.SerializeAsString()), Hex(bytes));
  // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is what is checked
  EXPECT_EQ(Hex(original.SerializeAsString()), "");
  EXPECT_EQ(original.ComputeByteSize(), 0u);
  EXPECT_EQ(Hex(original.SerializeAsString()), Hex(T().SerializeAsString()));
  fill(&original);
  EXPECT_EQ(Hex(original.SerializeAsString()), Hex(bytes));
  original.Clear();
  ASSERT_TRUE(original.ParseFromString(bytes));
  EXPECT_EQ(Hex(original.SerializeAsString()), Hex(bytes));

  // Assignment exchanges: the source then holds the target's old contents.
  T target;
  target.mutable_unknown_fields()->assign(UnknownField());
  target = std::move(moved);
  EXPECT_EQ(Hex(target.SerializeAsString()), Hex(bytes));
  // NOLINTNEXTLINE(bugprone-use-after-move)
  EXPECT_EQ(Hex(moved.SerializeAsString()), Hex(UnknownField()));
  moved.Clear();
  fill(&moved);
  EXPECT_EQ(Hex(moved.SerializeAsString()), Hex(bytes));

  T& self = target;
  target = std::move(self);
  EXPECT_EQ(Hex(target.SerializeAsString()), Hex(bytes));

  std::vector<T> grown;
  for (int i = 0; i < 40; ++i) {
    grown.emplace_back();
    fill(&grown.back());
  }
  for (const T& m : grown) EXPECT_EQ(Hex(m.SerializeAsString()), Hex(bytes));
  // Leaves the moved-from messages of the source vector empty and usable.
  std::vector<T> taken(std::make_move_iterator(grown.begin()), std::make_move_iterator(grown.end()));
  for (const T& m : taken) EXPECT_EQ(Hex(m.SerializeAsString()), Hex(bytes));
  for (T& m : grown) {
    EXPECT_EQ(m.SerializeAsString(), "");
    fill(&m);
  }
}

struct MoveCase {
  const char* name;
  void (*check)();
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

const MoveCase kMoveCases[] = {
    {"Scalars", &CheckMoves<Scalars, FillScalars>},
    {"StringDefaults", &CheckMoves<Defaults, FillDefaults>},
    {"SubMessagesAndGroups", &CheckMoves<Outer, FillNested>},
    {"RecursiveSubMessages", &CheckMoves<Node, FillTree>},
    {"RepeatedScalarsStringsAndMessages", &CheckMoves<Repeated, FillRepeated>},
    {"Enums", &CheckMoves<Paint, FillEnums>},
    {"OneofNumber", &CheckMoves<Choice, FillOneofNumber>},
    {"OneofString", &CheckMoves<Choice, FillOneofText>},
    {"OneofMessage", &CheckMoves<Choice, FillOneofLeaf>},
    {"RequiredFields", &CheckMoves<Shape, FillRequired>},
    {"UnknownFieldsOnly", &CheckMoves<Empty, FillUnknownOnly>},
    {"UnknownAndKnownFields", &CheckMoves<Scalars, FillUnknownAndKnown>},
    {"Extensions", &CheckMoves<Extendable, FillExtensions>},
    {"KeywordNames", &CheckMoves<Keywords, FillKeywords>},
    {"ArenaClassOnTheHeap", &CheckMoves<ArenaMessage, FillArenaClass>},
    {"ArenaClassOneofString", &CheckMoves<ArenaMessage, FillArenaClassText>},
};

class MoveTableTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTableTest, MovedToEqualsOriginalAndMovedFromIsUsable) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(FieldKinds, MoveTableTest, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                           return std::string(info.param.name);
                         });

// A heap message's parts change owner, not address: a move that copied
// would give new addresses.
TEST(MoveTest, HeapMoveTakesStringsSubMessagesAndElements) {
  Repeated repeated;
  FillRepeated(&repeated);
  const std::string* name = &repeated.names(0);
  const char* name_bytes = repeated.names(0).data();
  const schemac_test::Item* item = &repeated.items(4);
  const int32_t* packed = repeated.packed_ints().data();
  Repeated moved(std::move(repeated));
  EXPECT_EQ(&moved.names(0), name);
  EXPECT_EQ(moved.names(0).data(), name_bytes);
  EXPECT_EQ(&moved.items(4), item);
  EXPECT_EQ(moved.packed_ints().data(), packed);
  Repeated assigned;
  assigned = std::move(moved);
  EXPECT_EQ(&assigned.names(0), name);
  EXPECT_EQ(&assigned.items(4), item);

  Outer outer;
  FillNested(&outer);
  const Outer::Inner* inner = &outer.inner();
  const char* label = outer.inner().label().data();
  const Outer::Blob* blob = &outer.blob();
  Outer moved_outer(std::move(outer));
  EXPECT_EQ(&moved_outer.inner(), inner);
  EXPECT_EQ(moved_outer.inner().label().data(), label);
  EXPECT_EQ(&moved_outer.blob(), blob);
  // The moved-from message reads its absent sub-messages as the defaults.
  // NOLINTNEXTLINE(bugprone-use-after-move)
  EXPECT_EQ(&outer.inner(), &Outer::Inner::default_instance());
  EXPECT_FALSE(outer.has_inner());
  outer.mutable_inner()->set_label("again");
  EXPECT_NE(&outer.inner(), inner);

  Defaults defaults;
  FillDefaults(&defaults);
  const std::string* s = &defaults.s();
  Defaults moved_defaults(std::move(defaults));
  EXPECT_EQ(&moved_defaults.s(), s);
  EXPECT_EQ(moved_defaults.by(), std::string("\xff\0z", 3));
  // NOLINTNEXTLINE(bugprone-use-after-move)
  EXPECT_EQ(defaults.s(), "a\"b\001");
  EXPECT_FALSE(defaults.has_s());
}

TEST(MoveTest, HeapMoveTakesOneofsExtensionsAndUnknownFields) {
  Choice choice;
  FillOneofLeaf(&choice);
  const schemac_test::Leaf* leaf = &choice.leaf();
  Choice moved_choice(std::move(choice));
  EXPECT_EQ(&moved_choice.leaf(), leaf);
  EXPECT_EQ(moved_choice.kind_case(), Choice::kLeaf);
  // NOLINTNEXTLINE(bugprone-use-after-move)
  EXPECT_EQ(choice.kind_case(), Choice::KIND_NOT_SET);
  choice.set_text("t");
  EXPECT_EQ(choice.text(), "t");

  Extendable extendable;
  FillExtensions(&extendable);
  const Payload* payload = &extendable.GetExtension(Payload::payload);
  Extendable moved_extendable(std::move(extendable));
  EXPECT_EQ(&moved_extendable.GetExtension(Payload::payload), payload);
  // NOLINTNEXTLINE(bugprone-use-after-move)
  EXPECT_FALSE(extendable.HasExtension(Payload::payload));
  extendable.MutableExtension(Payload::payload)->set_v(1);
  EXPECT_NE(&extendable.GetExtension(Payload::payload), payload);

  Scalars scalars;
  FillUnknownAndKnown(&scalars);
  const std::string* unknown = &scalars.unknown_fields();
  Scalars moved_scalars(std::move(scalars));
  EXPECT_EQ(&moved_scalars.unknown_fields(), unknown);
  // NOLINTNEXTLINE(bugprone-use-after-move)
  EXPECT_TRUE(scalars.unknown_fields().empty());
  Scalars assigned;
  assigned = std::move(moved_scalars);
  EXPECT_EQ(&assigned.unknown_fields(), unknown);
}

// Growth of a vector of messages moves them: the elements' parts stay where
// they were.
TEST(MoveTest, VectorGrowthMovesMessages) {
  std::vector<Outer> outers(1);
  FillNested(&outers[0]);
  const Outer::Inner* inner = &outers[0].inner();
  const std::string bytes = outers[0].SerializeAsString();
  for (int i = 0; i < 100; ++i) outers.emplace_back();
  EXPECT_EQ(&outers[0].inner(), inner);
  EXPECT_EQ(outers[0].SerializeAsString(), bytes);
  // Shifting by inserting and erasing moves too.
  outers.erase(outers.begin() + 1, outers.begin() + 10);
  outers.insert(outers.begin(), Outer());
  EXPECT_EQ(&outers[1].inner(), inner);
  outers.erase(outers.begin());
  EXPECT_EQ(&outers[0].inner(), inner);
  EXPECT_EQ(outers[0].SerializeAsString(), bytes);
  EXPECT_EQ(outers[1].SerializeAsString(), "");
}

// A message on an arena is copied into a heap message, which then outlives
// the arena; the source keeps its contents.
TEST(MoveTest, MovingOutOfAnArenaCopies) {
  ArenaMessage constructed;
  ArenaMessage assigned;
  assigned.set_n(99);
  std::string bytes;
  {
    Arena arena;
    ArenaMessage* on_arena = Arena::CreateMessage<ArenaMessage>(&arena);
    FillArenaClass(on_arena);
    bytes = on_arena->SerializeAsString();
    ArenaMessage moved(std::move(*on_arena));
    EXPECT_EQ(moved.GetArena(), nullptr);
    EXPECT_EQ(moved.child().GetArena(), nullptr);
    EXPECT_EQ(moved.children(0).GetArena(), nullptr);
    EXPECT_EQ(moved.picked_child().GetArena(), nullptr);
    EXPECT_EQ(moved.GetExtension(ArenaExtension::arena_ext).GetArena(), nullptr);
    EXPECT_NE(&moved.child(), &on_arena->child());
    EXPECT_EQ(Hex(moved.SerializeAsString()), Hex(bytes));
    EXPECT_EQ(Hex(on_arena->SerializeAsString()), Hex(bytes));
    constructed = std::move(moved);
    assigned = std::move(*on_arena);
    EXPECT_EQ(Hex(on_arena->SerializeAsString()), Hex(bytes));
  }
  EXPECT_EQ(Hex(constructed.SerializeAsString()), Hex(bytes));
  EXPECT_EQ(Hex(assigned.SerializeAsString()), Hex(bytes));
  assigned.mutable_child()->set_name(kLong);
  assigned.add_children()->set_name("more");
  assigned.set_picked_text("replaces the picked child");
}

// Assigning into a message on an arena copies from a heap message or one on
// another arena, and everything the target holds is on its own arena; within
// one arena the two exchange their parts.
TEST(MoveTest, MovingIntoAnArenaMessage) {
  Arena arena;
  std::string bytes;
  ArenaMessage* target = Arena::CreateMessage<ArenaMessage>(&arena);
  {
    ArenaMessage heap;
    FillArenaClass(&heap);
    bytes = heap.SerializeAsString();
    *target = std::move(heap);
    EXPECT_EQ(target->GetArena(), &arena);
    EXPECT_EQ(target->child().GetArena(), &arena);
    EXPECT_EQ(target->children(0).GetArena(), &arena);
    EXPECT_EQ(target->GetExtension(ArenaExtension::arena_ext).GetArena(), &arena);
    // NOLINTNEXTLINE(bugprone-use-after-move)
    EXPECT_EQ(Hex(heap.SerializeAsString()), Hex(bytes));
  }
  EXPECT_EQ(Hex(target->SerializeAsString()), Hex(bytes));

  {
    Arena other_arena;
    ArenaMessage* other = Arena::CreateMessage<ArenaMessage>(&other_arena);
    other->set_s("other");
    other->add_children()->set_name("c");
    const std::string other_bytes = other->SerializeAsString();
    ArenaMessage* copy = Arena::CreateMessage<ArenaMessage>(&arena);
    *copy = std::move(*other);
    EXPECT_EQ(copy->children(0).GetArena(), &arena);
    EXPECT_EQ(Hex(copy->SerializeAsString()), Hex(other_bytes));
    EXPECT_EQ(Hex(other->SerializeAsString()), Hex(other_bytes));
  }

  ArenaMessage* sibling = Arena::CreateMessage<ArenaMessage>(&arena);
  sibling->set_n(5);
  const ArenaChild* child = &target->child();
  *sibling = std::move(*target);
  EXPECT_EQ(&sibling->child(), child);
  EXPECT_EQ(sibling->GetArena(), &arena);
  EXPECT_EQ(Hex(sibling->SerializeAsString()), Hex(bytes));
  EXPECT_EQ(target->GetArena(), &arena);
  EXPECT_EQ(target->n(), 5);
  EXPECT_FALSE(target->has_child());
  target->mutable_child()->set_name("new");
  EXPECT_EQ(target->child().GetArena(), &arena);
}

// A message of a class without arena support that an arena owns is a heap
// object: moving out of it takes its parts, and the arena later deletes the
// emptied object without touching them.
TEST(MoveTest, MovingOutOfAMessageAnArenaOwns) {
  Outer moved;
  std::string bytes;
  const Outer::Inner* inner = nullptr;
  {
    Arena arena;
    Outer* owned = Outer::Create(&arena);
    FillNested(owned);
    bytes = owned->SerializeAsString();
    inner = &owned->inner();
    moved = std::move(*owned);
  }
  EXPECT_EQ(&moved.inner(), inner);
  EXPECT_EQ(Hex(moved.SerializeAsString()), Hex(bytes));
  moved.mutable_inner()->set_label("still ours");
}

}  // namespace
