// CheckFieldsFrom against MergeFieldsFrom into a new message: the same
// verdict, and where both accept, the stream left in the same state, for
// hand-written unusual wire forms and for every prefix and damaged byte of a
// full sample of each checked message.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "arena_enabled.sx.h"
#include "checked.sx.h"
#include "enums.sx.h"
#include "extension.sx.h"
#include "gtest/gtest.h"
#include "nested.sx.h"
#include "oneof.sx.h"
#include "repeated.sx.h"
#include "required.sx.h"
#include "scalars.sx.h"
#include "serix/io/zero_copy_stream_impl_lite.h"
#include "wire_bytes.h"

namespace {

using ::zentrik::serix::MessageLite;
using ::zentrik::serix::io::ArrayInputStream;
using ::zentrik::serix::io::CodedInputStream;
using orv_schema_testing::Bytes;
using orv_schema_testing::HexBytes;
using orv_schema_testing::Key;
using orv_schema_testing::LengthDelimited;
using orv_schema_testing::Varint;
using orv_schema_testing::VarintField;

// One row of the tables: a message type with its two readers, merging into a new message and
// checking without one. The bytes in sample are what the prefix and damage loops start from.
struct CheckedType {
  const char* name;
  // The caller owns the message returned and has to delete it.
  MessageLite* (*fresh)();
  bool (*check)(CodedInputStream*);
  std::string sample;  // every field of the type set
};

// The lambda captures nothing, so it converts to the plain function pointer that CheckedType
// holds. T needs a default constructor and a static CheckFieldsFrom.
template <typename T>
CheckedType TypeOf(const char* name, const std::string& sample) {
  return {name, [] { return static_cast<MessageLite*>(new T); }, &T::CheckFieldsFrom, sample};
}

// How a run over the bytes left the stream.
struct Verdict {
  // The other three fields are compared only when both runs accept, because two readers may give
  // up at different places in bad input.
  bool accepted;
  int position;
  // Tells what ended the reading, such as a zero tag or an end-group tag. A caller that reads a
  // group needs it to match the group's closing number.
  uint32_t last_tag;
  bool consumed_entire;
};

// The streams the bytes are read through: one flat array, a stream lending
// three bytes at a time (every buffer-edge path), and a flat array with an
// allocation budget.
enum class Stream { kFlat, kRefilling, kBudget };

// Runs one reader over a new stream on the bytes. run takes a CodedInputStream* and returns
// whether it accepted; it can be a lambda that merges or a plain check function. The bytes are not
// copied, so they have to outlive the call.
template <typename Run>
Verdict RunOver(const std::string& bytes, Stream stream, Run run) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  // Declared before input, so that it is destroyed after the stream that borrows from it. With
  // blocks of three bytes, a ten-byte varint spans at least four of them.
  ArrayInputStream lender(data, size, 3);
  std::unique_ptr<CodedInputStream> input(stream == Stream::kRefilling
                                              ? new CodedInputStream(&lender)
                                              : new CodedInputStream(data, size));
  // The budget has to be in place before run starts. It can make merging refuse bytes that are
  // well formed, and the check then has to refuse them as well.
  if (stream == Stream::kBudget) input->SetAllocationBudget(200);
  // Kept in a variable first, since the position, last tag and end state mean something only after
  // the run has finished.
  const bool accepted = run(input.get());
  return {accepted, input->CurrentPosition(), input->LastTag(), input->ConsumedEntireMessage()};
}

constexpr std::initializer_list<Stream> kEveryStream = {Stream::kFlat, Stream::kRefilling,
                                                        Stream::kBudget};

// The heart of the comparison: merging sets the expected verdict and the check has to agree with
// it, so no caller states whether its bytes are valid. Each reader gets a stream of its own, so
// neither sees what the other consumed.
void ExpectAsMerging(const CheckedType& type, const std::string& bytes, const std::string& what,
                     std::initializer_list<Stream> streams = kEveryStream) {
  for (const Stream stream : streams) {
    // Puts the type, the case, the stream's number and the bytes in hex into each failure below,
    // which is what identifies one case among the thousands that the loops generate.
    SCOPED_TRACE(std::string(type.name) + ", " + what + ", stream " +
                 std::to_string(static_cast<int>(stream)) + ": " + HexBytes(bytes));
    const Verdict merged = RunOver(bytes, stream, [&](CodedInputStream* input) {
      std::unique_ptr<MessageLite> message(type.fresh());
      return message->MergeFieldsFrom(input);
    });
    const Verdict checked = RunOver(bytes, stream, type.check);
    // A failed ASSERT returns from this function only: the remaining streams are skipped for these
    // bytes, while the calling test goes on to its next case.
    ASSERT_EQ(checked.accepted, merged.accepted);
    if (!merged.accepted) continue;
    EXPECT_EQ(checked.position, merged.position);
    EXPECT_EQ(checked.last_tag, merged.last_tag);
    EXPECT_EQ(checked.consumed_entire, merged.consumed_entire);
  }
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A packed run of `length` bytes: ones, with `run` continuation bytes (then a
// terminator) starting at `at`.
std::string PackedRun(int number, int length, int at, int run) {
  std::string payload(length, '\x01');
  // The bound on length lets a run reach the end of the payload, which leaves the last varint
  // without a terminator. PackedRun(2, 12, 0, 10) gives ten 0x81 bytes, then 0x01 0x01: an
  // eleven-byte varint followed by a one.
  for (int i = at; i < at + run && i < length; ++i) payload[i] = '\x81';
  return LengthDelimited(number, payload);
}

// `depth` Node children inside each other, the innermost with a value.
std::string NestedNodes(int depth) {
  std::string bytes = VarintField(1, 7);
  // Built from the inside out, because each length prefix depends on the bytes it encloses. A
  // depth of 1 gives 0x12 0x02 0x08 0x07, and the node read at the top level is not counted in
  // depth.
  for (int i = 0; i < depth; ++i) bytes = LengthDelimited(2, bytes);
  return bytes;
}

// Builds the table of samples through the generated setters and serializers, with some extension
// bytes added by hand. The values are picked for their encodings: negative numbers, lengths of
// more than one varint byte, nested messages and embedded zero bytes. A new checked message type
// needs a row here before the table-driven tests can cover it.
std::vector<CheckedType> Types() {
  using namespace schemac_test;
  Scalars scalars;
  scalars.set_i32(-1);
  scalars.set_i64(-300);
  scalars.set_u32(300);
  scalars.set_u64(~0ull);
  scalars.set_s32(-5);
  scalars.set_s64(6);
  scalars.set_f32(7);
  scalars.set_f64(8);
  scalars.set_sf32(-9);
  scalars.set_sf64(-10);
  scalars.set_fl(1.5f);
  scalars.set_db(2.5);
  scalars.set_b(true);
  scalars.set_s("str");
  // The explicit length keeps the zero byte, where a plain literal would end and leave the string
  // empty.
  scalars.set_by(std::string("\0\xff", 2));
  scalars.set_far(3);

  Repeated repeated;
  // The three values differ in encoded size: as plain varints 1 takes one byte and 300 takes two
  // (0xac 0x02), while a negative int is sign-extended to ten. The packed runs therefore mix short
  // and long varints.
  for (const int v : {1, -1, 300}) {
    repeated.add_ints(v);
    repeated.add_packed_ints(v);
    repeated.add_fixeds(static_cast<uint32_t>(v));
    repeated.add_packed_doubles(v);
    repeated.add_names(std::to_string(v));
    repeated.add_items()->set_id(v);
    repeated.add_packed_floats(v);
    repeated.add_zigzags(v);
    repeated.add_flags(v > 0);
  }
  PackedFixed packed;
  // Two values per field, so a packed run holds more than one element: 8 bytes for the 32-bit
  // types and 16 for the 64-bit ones.
  for (const int v : {2, -3}) {
    packed.add_fixed32s(v);
    packed.add_fixed64s(v);
    packed.add_sfixed32s(v);
    packed.add_sfixed64s(v);
    packed.add_floats(v);
    packed.add_doubles(v);
  }

  deep::Outer outer;
  outer.mutable_inner()->set_label("a");
  // mutable_inner() returns the same inner as the line above, so the label and the mode end up in
  // one sub-message, whereas add_inners() and add_entry() start a new element at each call.
  outer.mutable_inner()->set_mode(deep::Outer::ON);
  outer.add_inners()->set_mode(deep::Outer::OFF);
  outer.mutable_blob()->set_a(-1);
  outer.add_entry()->set_key("k");
  outer.add_entry()->set_key("l");
  deep::Node node;
  node.set_value(1);
  node.mutable_child()->mutable_child()->set_value(2);
  node.add_children()->add_children()->set_value(3);

  Paint paint;
  paint.set_shade(NEGATIVE);
  paint.add_shades(LIGHT);
  paint.add_shades(NEGATIVE);
  paint.add_packed_shades(DARK);
  paint.add_packed_shades(NEGATIVE);
  paint.set_with_default(LIGHT);
  Choice choice;
  choice.set_before(1);
  choice.mutable_leaf()->add_values(2);
  choice.set_after(3);
  // A oneof holds one member at a time, so setting the text on choice would drop its leaf. A
  // second message carries the text, and the two encodings are joined in the table below.
  Choice text_choice;
  text_choice.set_text("t");

  Shape shape;
  shape.mutable_anchor()->set_x(1);
  shape.mutable_anchor()->set_y(2);
  shape.add_corners()->set_x(3);
  shape.set_name("n");

  ArenaMessage arena;
  arena.set_n(1);
  arena.set_s("s");
  arena.mutable_child()->set_name("c");
  arena.add_children()->set_name("d");
  arena.add_numbers(-2);
  arena.add_strings("e");
  arena.mutable_picked_child()->set_name("p");
  // The registered extension, then a number of the range nobody registered.
  const std::string arena_extensions = LengthDelimited(100, VarintField(1, 5)) + VarintField(101, 6);

  ext::Payload payload;
  payload.set_v(-4);
  ext::Other other;
  other.set_s("o");
  Holder holder;
  holder.mutable_keywords()->set_class_(1);
  holder.mutable_keywords()->add_delete_(2);
  // The call alone makes the field present, so an empty sub-message with length zero is written.
  holder.mutable_keywords()->mutable_default_();
  holder.add_extendables()->set_a(1);
  holder.mutable_wrapped()->mutable_empty();
  // An extendable with its payload and other extensions and a field past them.
  const std::string extendable =
      VarintField(1, 1) + LengthDelimited(10, VarintField(1, 9)) +
      LengthDelimited(100, LengthDelimited(1, "x")) + VarintField(20, 2);

  // Joining encodings is valid because a message's fields may repeat and come in any order: the
  // reader sees one longer message. This is how Choice gets two members of its oneof in turn,
  // ArenaMessage an unregistered extension number, and Holder a second extendable that carries
  // extensions.
  return {
      TypeOf<Scalars>("Scalars", scalars.SerializeAsString()),
      TypeOf<Repeated>("Repeated", repeated.SerializeAsString()),
      TypeOf<PackedFixed>("PackedFixed", packed.SerializeAsString()),
      TypeOf<deep::Outer>("Outer", outer.SerializeAsString()),
      TypeOf<deep::Node>("Node", node.SerializeAsString()),
      TypeOf<Paint>("Paint", paint.SerializeAsString()),
      TypeOf<Choice>("Choice", choice.SerializeAsString() + text_choice.SerializeAsString()),
      TypeOf<Shape>("Shape", shape.SerializeAsString()),
      TypeOf<ArenaMessage>("ArenaMessage", arena.SerializeAsString() + arena_extensions),
      TypeOf<ext::Payload>("Payload", payload.SerializeAsString()),
      TypeOf<ext::Other>("Other", other.SerializeAsString()),
      TypeOf<Holder>("Holder", holder.SerializeAsString() + LengthDelimited(2, extendable)),
  };
}

// Returns a reference into types, so the vector has to outlive the result and must not be empty.
// An unknown name is recorded as a failure, and the first entry is returned so that the caller
// still has something valid to use.
const CheckedType& TypeNamed(const std::vector<CheckedType>& types, const std::string& name) {
  for (const CheckedType& type : types) {
    if (type.name == name) return type;
  }
  ADD_FAILURE() << "no type " << name;
  return types.front();
}

// The type is matched by its text against CheckedType::name, so it must be spelled as in Types().
struct WireCase {
  const char* type;
  const char* what;
  std::string bytes;
};

std::vector<WireCase> UnusualWireForms(const std::vector<CheckedType>& types) {
  // The value 1 stretched to ten bytes, the longest varint allowed: 0x81 holds the one, eight 0x80
  // bytes add nothing, and 0x00 ends it. eleven_bytes below has ten continuation bytes and is one
  // byte too long.
  const std::string overlong_one = Bytes({0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00});
  const std::string eleven_bytes = Bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                          0x01});
  // The rows carry no expected result, since merging supplies it. Several lengths go wrong only if
  // narrowed carelessly: 0xff 0xff 0xff 0xff 0x0f is 2^32 - 1, or -1 as a signed 32-bit int, and
  // 2^32 + 1 would shrink to 1 and then seem to fit the single "a". The packed runs place
  // continuation bytes across offsets 64 and 128 or up to the end of the payload: ten from offset
  // 59 cover 59 to 68. The nesting rows lie just below, at or just above 100.
  return {
      {"Scalars", "empty", ""},
      {"Scalars", "each field twice", Repeat(TypeNamed(types, "Scalars").sample, 2)},
      {"Scalars", "a ten-byte varint", Key(1, 0) + overlong_one},
      {"Scalars", "an eleven-byte varint", Key(1, 0) + eleven_bytes},
      {"Scalars", "a varint cut short", Bytes({0x08, 0x80})},
      {"Scalars", "fixed32 cut short", Bytes({0x3d, 1, 2, 3})},
      {"Scalars", "fixed64 cut short", Bytes({0x41, 1, 2, 3, 4, 5, 6, 7})},
      {"Scalars", "a string past the end", Bytes({0x72, 0x05, 'a'})},
      {"Scalars", "a negative string length", Bytes({0x72, 0xff, 0xff, 0xff, 0xff, 0x0f})},
      {"Scalars", "a string length above 2^32", Key(14, 2) + Varint((1ull << 32) + 1) + "a"},
      {"Scalars", "wrong wire types", Key(1, 5) + "abcd" + Key(14, 0) + Varint(3)},
      {"Scalars", "wire types 6 and 7", Key(1, 6)},
      {"Scalars", "wire type 7 of an unknown field", Key(99, 7)},
      {"Scalars", "a zero tag in the middle", VarintField(1, 1) + Bytes({0}) + VarintField(2, 2)},
      {"Scalars", "an end-group tag", VarintField(1, 1) + Key(5, 4) + VarintField(2, 2)},
      {"Scalars", "a ten-byte tag", overlong_one + Varint(1)},
      {"Scalars", "field number zero", Bytes({0x02, 0x01, 'a'})},
      {"Scalars", "an unknown group", Key(50, 3) + VarintField(1, 1) + Key(50, 4)},
      {"Scalars", "an unknown group closed by another", Key(50, 3) + Key(51, 4)},
      {"Scalars", "an unclosed unknown group", Key(50, 3) + VarintField(1, 1)},
      {"Scalars", "unknown groups 99 deep", Repeat(Key(50, 3), 99) + Repeat(Key(50, 4), 99)},
      {"Scalars", "unknown groups 101 deep", Repeat(Key(50, 3), 101) + Repeat(Key(50, 4), 101)},
      {"Scalars", "an unknown string cut short", Key(60, 2) + Varint(4) + "ab"},
      {"Scalars", "an unknown negative length", Key(60, 2) + Bytes({0xff, 0xff, 0xff, 0xff, 0x0f})},
      {"Repeated", "unpacked then packed", VarintField(1, 1) + LengthDelimited(1, Varint(2))},
      {"Repeated", "packed as unpacked", VarintField(2, 1) + VarintField(2, 2)},
      {"Repeated", "an empty packed run", LengthDelimited(2, "")},
      {"Repeated", "a packed ten-byte varint", LengthDelimited(2, overlong_one + Varint(1))},
      {"Repeated", "a packed eleven-byte varint", LengthDelimited(2, eleven_bytes)},
      {"Repeated", "a packed run ending inside a varint", LengthDelimited(2, Bytes({0x01, 0x81}))},
      {"Repeated", "a packed run past the end", Key(2, 2) + Varint(5) + Bytes({1, 1})},
      {"Repeated", "a packed length of 2^31", Key(2, 2) + Varint(1u << 31) + Bytes({1})},
      {"Repeated", "a packed length as ten bytes", Key(2, 2) + overlong_one + Bytes({1})},
      {"Repeated", "nine continuations across 64", PackedRun(2, 200, 60, 9)},
      {"Repeated", "ten continuations across 64", PackedRun(2, 200, 59, 10)},
      {"Repeated", "ten continuations at 0", PackedRun(2, 200, 0, 10)},
      {"Repeated", "ten continuations at 125", PackedRun(2, 200, 125, 10)},
      {"Repeated", "nine continuations at 191", PackedRun(2, 201, 191, 9)},
      {"Repeated", "seventy continuations", PackedRun(2, 200, 20, 70)},
      {"Repeated", "a run of 64 ending at its end", PackedRun(2, 64, 0, 63)},
      {"Repeated", "a run of 128 ending in a varint", PackedRun(2, 128, 120, 8)},
      {"Repeated", "packed bools", LengthDelimited(9, Bytes({0x01, 0x00, 0x80, 0x01}))},
      {"Repeated", "packed doubles of 12 bytes", LengthDelimited(4, std::string(12, '\0'))},
      {"Repeated", "packed doubles of 16 bytes", LengthDelimited(4, std::string(16, '\0'))},
      {"Repeated", "packed doubles past the end", Key(4, 2) + Varint(16) + std::string(8, '\0')},
      {"Repeated", "packed floats of 6 bytes", LengthDelimited(7, std::string(6, '\0'))},
      {"Repeated", "packed floats of 2^31 - 4 bytes", Key(7, 2) + Varint(INT_MAX - 3) + "abcd"},
      {"Repeated", "fixeds one after another, cut short", Key(3, 5) + "abcd" + Key(3, 5) + "ab"},
      {"Repeated", "fixeds packed though not declared so", LengthDelimited(3, "abcdefgh")},
      {"Repeated", "an item with a bad field", LengthDelimited(6, Bytes({0x08}))},
      {"Repeated", "an item longer than the input", Key(6, 2) + Varint(9) + VarintField(1, 1)},
      {"Repeated", "an item ending with a zero tag", LengthDelimited(6, VarintField(1, 1) + Bytes({0}))},
      {"Repeated", "an item ending with an end-group", LengthDelimited(6, Key(1, 4))},
      {"PackedFixed", "an empty fixed64 run", LengthDelimited(2, "")},
      {"PackedFixed", "sfixed32 of 5 bytes", LengthDelimited(3, "abcde")},
      {"Outer", "a group closed by another number", Key(3, 3) + VarintField(4, 1) + Key(5, 4)},
      {"Outer", "an unclosed group", Key(3, 3) + VarintField(4, 1)},
      {"Outer", "a group as a message", LengthDelimited(3, VarintField(4, 1))},
      {"Outer", "a message as a group", Key(1, 3) + Key(1, 4)},
      {"Outer", "a repeated group closed at a limit", LengthDelimited(1, Key(5, 3))},
      {"Outer", "an inner with a refused mode", LengthDelimited(1, VarintField(2, 9))},
      {"Outer", "an inner cut short", LengthDelimited(1, Bytes({0x0a, 0x04, 'a'}))},
      {"Node", "children 99 deep", NestedNodes(99)},
      {"Node", "children 100 deep", NestedNodes(100)},
      {"Node", "children 101 deep", NestedNodes(101)},
      {"Paint", "a refused shade", VarintField(1, 9) + VarintField(2, 7)},
      {"Paint", "a negative shade", Key(1, 0) + Varint(static_cast<uint64_t>(-3))},
      {"Paint", "packed shades with refused values", LengthDelimited(3, Bytes({0x01, 0x07, 0x02}))},
      {"Paint", "packed shades as unpacked", VarintField(3, 1)},
      {"Paint", "unpacked shades packed", LengthDelimited(2, Bytes({0x01, 0x02}))},
      {"Paint", "packed shades cut short", Key(3, 2) + Varint(3) + Bytes({1})},
      {"Paint", "packed shades ending inside a varint", LengthDelimited(3, Bytes({0x01, 0xff}))},
      {"Paint", "a packed length of 2^31", Key(3, 2) + Varint(1u << 31) + Bytes({1})},
      {"Paint", "a packed length of 2^32 + 2", Key(3, 2) + Varint((1ull << 32) + 2) + Bytes({1, 2})},
      {"Paint", "ten continuations in packed shades", PackedRun(3, 100, 70, 10)},
      {"Choice", "two members in turn", VarintField(2, 1) + LengthDelimited(3, "t") + VarintField(2, 2)},
      {"Choice", "a leaf member with a bad field", LengthDelimited(4, Bytes({0x10}))},
      {"Shape", "points missing required fields", LengthDelimited(1, "") + LengthDelimited(2, "")},
      {"ArenaMessage", "an extension with a bad value", LengthDelimited(100, Bytes({0x08}))},
      {"ArenaMessage", "an extension with the wrong wire type", VarintField(100, 1)},
      {"ArenaMessage", "an unregistered extension group", Key(105, 3) + Key(105, 4)},
      {"ArenaMessage", "an extension cut short", Key(100, 2) + Varint(4) + Bytes({0x08})},
      {"Holder", "an extendable with a bad extension", LengthDelimited(2, LengthDelimited(10, Bytes({0x08})))},
      {"Holder", "an extendable with a payload missing v", LengthDelimited(2, LengthDelimited(10, ""))},
      {"Holder", "keywords with a bad empty", LengthDelimited(1, LengthDelimited(4, Bytes({0x08})))},
      {"Holder", "a wrapped group closed by another", Key(3, 3) + Key(4, 4)},
  };
}

TEST(FieldChecksTest, AsMergingOfUnusualWireForms) {
  const std::vector<CheckedType> types = Types();
  for (const WireCase& c : UnusualWireForms(types)) {
    ExpectAsMerging(TypeNamed(types, c.type), c.bytes, c.what);
  }
}

// Packed runs of every length up to 72 with nine or ten continuation bytes
// at every place: the long runs a quick scan might miss, whether it takes
// the bytes 32, 16 or 8 at a time.
TEST(FieldChecksTest, AsMergingOfContinuationRunsEverywhere) {
  // Kept in a variable because repeated refers into it; a temporary would be gone before the loops
  // start.
  const std::vector<CheckedType> types = Types();
  const CheckedType& repeated = TypeNamed(types, "Repeated");
  for (int length = 1; length <= 72; ++length) {
    // Nine continuation bytes and a terminator make a ten-byte varint, still allowed; ten make an
    // eleven-byte one, which is not. A scan that is off by one would confuse the two.
    for (int run = 9; run <= 10; ++run) {
      // When at + run equals length the run has no terminator, so the payload ends inside a
      // varint. Lengths below nine have no place for a run and pass through without a case. In all
      // there are 4096 payloads, 2080 with nine continuation bytes and 2016 with ten.
      for (int at = 0; at + run <= length; ++at) {
        ExpectAsMerging(repeated, PackedRun(2, length, at, run),
                        std::to_string(run) + " at " + std::to_string(at) + " of " +
                            std::to_string(length));
      }
    }
  }
}

// Each prefix of each sample, and each byte replaced by a few telling values:
// whatever the damage, the same verdict.
TEST(FieldChecksTest, AsMergingOfEveryPrefixAndDamagedByte) {
  for (const CheckedType& type : Types()) {
    const std::string& bytes = type.sample;
    // Keeps the loops below from passing with next to nothing to cut or damage, should a sample
    // come out empty.
    ASSERT_GT(bytes.size(), 2u) << type.name;
    ExpectAsMerging(type, bytes, "whole");
    // Starts at 0, the empty input, and stops one short of the full sample, which is compared just
    // above. A cut between two fields leaves a shorter valid message; a cut within one does not.
    for (size_t length = 0; length < bytes.size(); ++length) {
      ExpectAsMerging(type, bytes.substr(0, length), "prefix of " + std::to_string(length));
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
      const uint8_t was = static_cast<uint8_t>(bytes[at]);
      // Read as a key, 0x0b opens a group of field 1, 0x0c closes one and 0x12 starts a
      // length-delimited field 2; 0x80 and 0xff are continuation bytes. The last three depend on
      // the old byte: 0x08 becomes 0x09, 0x09 and 0x87. Arithmetic on was yields int, which gives
      // the list a single element type.
      for (const int value : {0x00, 0x04, 0x0b, 0x0c, 0x12, 0x7f, 0x80, 0xff, was ^ 0x01,
                              (was + 1) & 0xff, (was + 0x7f) & 0xff}) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(value);
        ExpectAsMerging(type, damaged, "byte " + std::to_string(at) + " := " + std::to_string(value));
      }
    }
  }
}

// Accepted samples are checked, not refused; a check that refused all would
// pass the tables above only where merging refuses too.
TEST(FieldChecksTest, SamplesAreAccepted) {
  for (const CheckedType& type : Types()) {
    const Verdict checked = RunOver(type.sample, Stream::kFlat, type.check);
    EXPECT_TRUE(checked.accepted) << type.name;
    // Acceptance alone would not do: reading also stops without an error at a zero or end-group
    // tag, with bytes still left over.
    EXPECT_TRUE(checked.consumed_entire) << type.name;
  }
}

// Hooked checks: CheckFieldsWithHook with a hook that runs the field type's
// own check and keeps the bytes it passed over (on a flat array).
using ::zentrik::serix::internal::WireFormatLite;

// The hook's context: two switches set before the check runs, and the result it gathers. It has to
// stay alive until the check returns, because the hook holds only a pointer to it.
struct Seen {
  // Off by default, so the same hook can also run on a refilling stream, where the pointers before
  // and after may belong to different buffers.
  bool record = false;
  bool refuse = false;
  // The sub-messages' bytes without key and length, in the order in which they were met.
  std::vector<std::string> messages;
};

// The field type's check is a template argument, so each instance is a plain function with the
// hook's signature and the context stays free for Seen. Any other type behind context would be
// undefined behaviour.
template <bool (*kCheck)(CodedInputStream*)>
bool CheckAndRecord(void* context, CodedInputStream* input) {
  Seen* seen = static_cast<Seen*>(context);
  // Refuses before reading, so the verdict is the hook's own and does not depend on the bytes.
  if (seen->refuse) return false;
  const uint8_t* start = input->BufferStart();
  if (!kCheck(input)) return false;
  if (seen->record) {
    // kCheck has moved the stream past the sub-message, so the distance between the two pointers
    // is its length. That holds only while both point into the same flat array.
    seen->messages.emplace_back(reinterpret_cast<const char*>(start),
                                static_cast<size_t>(input->BufferStart() - start));
  }
  return true;
}

// Has the same signature as a plain check, so it fits into CheckedType and goes through the same
// comparison. With Seen left at its defaults the hook neither records nor refuses, and so should
// not change the verdict.
template <typename T, int kNumber, bool (*kCheck)(CodedInputStream*)>
bool HookedCheck(CodedInputStream* input) {
  Seen seen;
  return T::CheckFieldsWithHook(input, {kNumber, &CheckAndRecord<kCheck>, &seen});
}

// The name is that of the plain type, which is how the sample and the unusual wire forms are
// found. The template arguments have to be written out, since none can be deduced from the call.
template <typename T, int kNumber, bool (*kCheck)(CodedInputStream*)>
CheckedType HookedTypeOf(const std::vector<CheckedType>& types, const char* name) {
  return {name, [] { return static_cast<MessageLite*>(new T); }, &HookedCheck<T, kNumber, kCheck>,
          TypeNamed(types, name).sample};
}

// Each a type whose sample holds the hooked field: singular, repeated,
// recursive (the children's own children are not hooked), and a field whose
// type has no check of its own.
std::vector<CheckedType> HookedTypes(const std::vector<CheckedType>& types) {
  using namespace schemac_test;
  // Outer appears twice, for its singular and its repeated inner, so its wire forms run once with
  // each hook. Extendable stands for the types without a check of their own: its hook merges
  // instead.
  return {
      HookedTypeOf<deep::Outer, 1, &deep::Outer::Inner::CheckFieldsFrom>(types, "Outer"),
      HookedTypeOf<deep::Outer, 2, &deep::Outer::Inner::CheckFieldsFrom>(types, "Outer"),
      HookedTypeOf<deep::Node, 3, &deep::Node::CheckFieldsFrom>(types, "Node"),
      HookedTypeOf<Repeated, 6, &Item::CheckFieldsFrom>(types, "Repeated"),
      HookedTypeOf<Holder, 2, &WireFormatLite::CheckFieldsByMerging<Extendable>>(types, "Holder"),
  };
}

// The hooked check takes and refuses what merging does, the stream left the
// same, on the unusual forms and on every prefix and damaged byte. A stream
// with a budget cannot be hooked (below).
TEST(FieldChecksTest, HookedAsMerging) {
  const std::vector<CheckedType> types = Types();
  const std::vector<WireCase> forms = UnusualWireForms(types);
  for (const CheckedType& hooked : HookedTypes(types)) {
    // An initializer_list does not own its elements; they last as long as this variable, which
    // covers the calls below.
    const std::initializer_list<Stream> streams = {Stream::kFlat, Stream::kRefilling};
    for (const WireCase& c : forms) {
      // One side is made a std::string so that the text is compared; two const char* would compare
      // addresses.
      if (c.type == std::string(hooked.name)) ExpectAsMerging(hooked, c.bytes, c.what, streams);
    }
    const std::string& bytes = hooked.sample;
    ExpectAsMerging(hooked, bytes, "whole", streams);
    // Agreement with merging does not show that the sample is accepted, so that is checked
    // separately.
    EXPECT_TRUE(RunOver(bytes, Stream::kFlat, hooked.check).accepted) << hooked.name;
    for (size_t length = 0; length < bytes.size(); ++length) {
      ExpectAsMerging(hooked, bytes.substr(0, length), "prefix of " + std::to_string(length),
                      streams);
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
      const uint8_t was = static_cast<uint8_t>(bytes[at]);
      for (const int value : {0x00, 0x04, 0x0c, 0x12, 0x7f, 0x80, 0xff, was ^ 0x01}) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(value);
        ExpectAsMerging(hooked, damaged, "byte " + std::to_string(at) + " := " + std::to_string(value),
                        streams);
      }
    }
  }
}

// Checks bytes as an Outer with the hook on the given field number and returns what the hook saw.
// The stream is a flat array, as recording requires. The verdict goes through accepted, and seen
// may hold messages even when the check is refused later on.
Seen HookOuter(int number, const std::string& bytes, bool* accepted) {
  Seen seen;
  seen.record = true;
  CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<int>(bytes.size()));
  *accepted = schemac_test::deep::Outer::CheckFieldsWithHook(
      &input, {number, &CheckAndRecord<&schemac_test::deep::Outer::Inner::CheckFieldsFrom>, &seen});
  return seen;
}

// The hook is handed each occurrence of its field only, in order, with
// exactly the sub-message's bytes; its field under another wire type is an
// unknown field, not hooked.
TEST(FieldChecksTest, HookSeesEachOccurrenceOfItsField) {
  schemac_test::deep::Outer outer;
  // The single inner is set between the two repeated ones, but is written first because its field
  // number is lower. The order expected below is that within field 2 alone.
  outer.add_inners()->set_label("first");
  outer.mutable_inner()->set_label("single");
  outer.add_inners()->set_mode(schemac_test::deep::Outer::ON);
  const std::string bytes = outer.SerializeAsString();
  bool accepted = false;
  const Seen inners = HookOuter(2, bytes, &accepted);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(inners.messages, (std::vector<std::string>{outer.inners(0).SerializeAsString(),
                                                       outer.inners(1).SerializeAsString()}));
  const Seen inner = HookOuter(1, bytes, &accepted);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(inner.messages, std::vector<std::string>{outer.inner().SerializeAsString()});
  // Number 0 means no hook: the bytes are checked as usual and nothing is recorded.
  const Seen none = HookOuter(0, bytes, &accepted);
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(none.messages.empty());
  // Field 2 comes first as a varint, which passes without the hook, then with length zero, which
  // is recorded as one empty string. A list with one empty entry is not the same as an empty list.
  const Seen as_varint = HookOuter(2, VarintField(2, 1) + LengthDelimited(2, ""), &accepted);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(as_varint.messages, std::vector<std::string>{""});
}

// A hook that refuses refuses the whole check, and only when its field occurs.
TEST(FieldChecksTest, HookRefusalRefusesTheCheck) {
  schemac_test::deep::Outer outer;
  outer.mutable_inner()->set_label("a");
  const std::string with = outer.SerializeAsString();
  const std::string without = VarintField(99, 1);
  // Without field 1 the refusing hook is never called, so field 99 is accepted as unknown.
  // Together the two cases show that the refusal comes from the hook and not from merely passing
  // one.
  for (const auto& bytes_and_verdict : {std::make_pair(with, false), std::make_pair(without, true)}) {
    Seen seen;
    seen.refuse = true;
    const std::string& bytes = bytes_and_verdict.first;
    CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<int>(bytes.size()));
    EXPECT_EQ(schemac_test::deep::Outer::CheckFieldsWithHook(
                  &input,
                  {1, &CheckAndRecord<&schemac_test::deep::Outer::Inner::CheckFieldsFrom>, &seen}),
              bytes_and_verdict.second);
  }
}

// Merging cannot run a hook, so hooking a field of a stream with a budget is
// a programming error, not a quiet wrong verdict; an empty hook is allowed.
TEST(FieldChecksDeathTest, HookOnAStreamWithABudgetIsFatal) {
  // One empty occurrence of field 1, which is valid in itself, so the death below comes from the
  // hook and not from the bytes.
  const std::string bytes = LengthDelimited(1, "");
  const auto check = [&bytes](int number) {
    Seen seen;
    CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<int>(bytes.size()));
    // Set before the check, which has to find the budget on the stream when it is given the hook.
    input.SetAllocationBudget(100);
    return schemac_test::deep::Outer::CheckFieldsWithHook(
        &input, {number, &CheckAndRecord<&schemac_test::deep::Outer::Inner::CheckFieldsFrom>, &seen});
  };
  // Runs in this process and must return normally, whereas the call with field 1 dies in the child
  // process that EXPECT_DEATH starts. The same bytes and budget serve both, leaving the hooked
  // number as the one difference.
  EXPECT_TRUE(check(0));
  EXPECT_DEATH(check(1), "hooked check on a stream with an allocation budget");
}

}  // namespace
