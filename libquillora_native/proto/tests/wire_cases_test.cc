// Golden encodings and parse rules of particular engine messages: full and
// empty rectangles, instruction markers, outlines, undefined enum values,
// packed and unpacked lists, defaults, merging, malformed input and the
// nesting budget through animation chains.
#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "proto/animations.sx.h"
#include "proto/document.sx.h"
#include "proto/elements.sx.h"
#include "proto/export.sx.h"
#include "proto/qengine.sx.h"
#include "proto/rect_bounds.sx.h"

namespace quillora {
namespace {

// "0d 00 00 80 3f" -> the five bytes.
std::string Bytes(const char* hex) {
  std::string out;
  // Digits are collected in pairs, high digit first: "3f" gives 3, then 3 * 16 + 15 = 63.
  int nibbles = 0;
  int value = 0;
  for (const char* p = hex; *p != '\0'; ++p) {
    const char c = *p;
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      // Any other character is skipped, so spaces may group bytes freely: "0000803f" and "00 00 80
      // 3f" are the same. Upper-case hex digits would be skipped too, so the literals must be
      // lower case.
      continue;
    }
    value = value * 16 + digit;
    if (++nibbles == 2) {
      out.push_back(static_cast<char>(value));
      nibbles = 0;
      value = 0;
    }
  }
  // A last digit without a partner is dropped.
  return out;
}

template <typename T>
T Parsed(const std::string& bytes) {
  // gtest's ASSERT macros need a function returning void, so a failed parse is only recorded here
  // and the caller goes on with whatever the message then holds.
  T m;
  EXPECT_TRUE(m.ParseFromString(bytes));
  return m;
}

TEST(RectTest, EmptyIsZeroBytesAndFullIsFourFixed32Keys) {
  proto::Rect r;
  EXPECT_EQ(r.SerializeAsString(), "");
  EXPECT_EQ(r.xlow(), 0.0f);
  EXPECT_EQ(r.yhigh(), 0.0f);
  r.set_xlow(1.0f);
  r.set_xhigh(2.0f);
  r.set_ylow(3.0f);
  r.set_yhigh(4.0f);
  // A key is the field number times 8 plus the wire type. Fields 1 to 4 as fixed32 (type 5) give
  // 0d, 15, 1d and 25, each followed by a little-endian float.
  const std::string full = Bytes("0d 0000803f 15 00000040 1d 00004040 25 00008040");
  EXPECT_EQ(r.SerializeAsString(), full);
  proto::Rect back = Parsed<proto::Rect>(full);
  EXPECT_EQ(back.xhigh(), 2.0f);
  EXPECT_EQ(back.ylow(), 3.0f);
  // A zero that is present is written.
  proto::Rect zero;
  // Presence is kept apart from the value: an unset ylow also reads as 0.0 but writes nothing.
  zero.set_ylow(0.0f);
  EXPECT_EQ(zero.SerializeAsString(), Bytes("1d 00000000"));
}

TEST(CommandTest, MarkersAreKeyAndZeroLength) {
  struct Case {
    proto::NoArgCommand* (proto::Command::*mutable_marker)();
    const char* bytes;
  };
  // Keys above field 15 take two bytes. 92 01 is 0x12 + 128 = 146, which is field 18 with wire
  // type 2; the closing 00 is the length.
  const Case cases[] = {
      {&proto::Command::mutable_deselect_all, "92 01 00"},
      {&proto::Command::mutable_clear, "aa 01 00"},
      {&proto::Command::mutable_clear_document, "b2 01 00"},
      {&proto::Command::mutable_undo, "ba 01 00"},
      {&proto::Command::mutable_redo, "c2 01 00"},
      {&proto::Command::mutable_commit_crop, "da 01 00"},
  };
  for (const Case& c : cases) {
    // Calling the mutable accessor is enough to make the marker present, so its result is not
    // used.
    proto::Command command;
    (command.*c.mutable_marker)();
    EXPECT_EQ(command.SerializeAsString(), Bytes(c.bytes)) << c.bytes;
    proto::Command back = Parsed<proto::Command>(Bytes(c.bytes));
    EXPECT_EQ(back.SerializeAsString(), Bytes(c.bytes));
  }
  EXPECT_TRUE(Parsed<proto::Command>(Bytes("92 01 00")).has_deselect_all());
  EXPECT_FALSE(Parsed<proto::Command>(Bytes("92 01 00")).has_clear());
  EXPECT_EQ(proto::Command().SerializeAsString(), "");
}

TEST(CommandTest, MarkerWithUnknownBytesIsStillPresent) {
  const std::string bytes = Bytes("92 01 02 08 01");
  proto::Command command = Parsed<proto::Command>(bytes);
  ASSERT_TRUE(command.has_deselect_all());
  // The unknown field belongs to the marker, not to the command around it. It is therefore written
  // back inside the marker, whose length stays 2.
  EXPECT_EQ(command.deselect_all().unknown_fields(), Bytes("08 01"));
  EXPECT_EQ(command.unknown_fields(), "");
  EXPECT_EQ(command.SerializeAsString(), bytes);
}

TEST(CommandTest, FieldTwentyIsKeptAndWrittenAfterKnownFields) {
  // Field 20 first, then viewport and element_animation.
  proto::Command command =
      Parsed<proto::Command>(Bytes("a2 01 01 7a" "0a 02 10 05" "e2 01 02 0a 00"));
  // Field 20 arrives as a2 01 with one payload byte 7a. Its bytes survive but its place does not:
  // the output puts the known fields first. The animation's uuid is empty, yet present.
  EXPECT_TRUE(command.has_viewport());
  EXPECT_EQ(command.viewport().width_px(), 5u);
  EXPECT_TRUE(command.has_element_animation());
  EXPECT_TRUE(command.element_animation().has_uuid());
  EXPECT_EQ(command.unknown_fields(), Bytes("a2 01 01 7a"));
  EXPECT_EQ(command.SerializeAsString(), Bytes("0a 02 10 05" "e2 01 02 0a 00" "a2 01 01 7a"));
}

TEST(CommandTest, RepeatedSubMessageOccurrencesMerge) {
  proto::Command command = Parsed<proto::Command>(Bytes("0a 02 10 05 0a 02 18 06 0a 02 10 07"));
  // The three occurrences set width 5, height 6 and width 7. The last width wins, the height from
  // the second occurrence survives, and the output is a single viewport of four bytes.
  EXPECT_EQ(command.viewport().width_px(), 7u);
  EXPECT_EQ(command.viewport().height_px(), 6u);
  EXPECT_EQ(command.SerializeAsString(), Bytes("0a 04 10 07 18 06"));
}

TEST(StrokeOutlineTest, ThreePointsArePackedFloats) {
  proto::StrokeOutline outline;
  for (float x : {1.0f, 2.0f, 3.0f}) outline.add_x(x);
  for (float y : {4.0f, 5.0f, 6.0f}) outline.add_y(y);
  outline.set_rgba(0xFF0000FFu);
  // Length 0c is 12, three floats of four bytes. The colour, a 32-bit value with its top bit set,
  // needs five varint bytes of seven bits each.
  const std::string bytes = Bytes(
      "0a 0c 0000803f 00000040 00004040"
      "12 0c 00008040 0000a040 0000c040"
      "18 ff 81 80 f8 0f");
  EXPECT_EQ(outline.SerializeAsString(), bytes);
  EXPECT_EQ(Parsed<proto::StrokeOutline>(bytes).SerializeAsString(), bytes);
  // A packed float payload whose length is not a multiple of 4 is refused.
  proto::StrokeOutline bad;
  // Five bytes hold one float and a stray byte, and the whole message fails instead of keeping the
  // first float.
  EXPECT_FALSE(bad.ParseFromString(Bytes("0a 05 0000803f 00")));
}

TEST(TextBoxTest, BoundsAndText) {
  proto::TextBox box;
  box.mutable_bounds()->set_xlow(1.0f);
  box.mutable_bounds()->set_xhigh(3.0f);
  box.mutable_bounds()->set_ylow(5.0f);
  box.mutable_bounds()->set_yhigh(9.0f);
  box.set_text("text:a");
  // Length 14 is 20 bytes: four floats with a one-byte key each. The text is appended outside
  // Bytes, which would read its 'e' and 'a' as hex digits.
  EXPECT_EQ(box.SerializeAsString(),
            Bytes("0a 14 0d 0000803f 15 00004040 1d 0000a040 25 00001041 12 06") + "text:a");
}

TEST(SelectionStateTest, FalseThatIsPresentIsTwoBytes) {
  proto::SelectionState state;
  state.set_is_live(false);
  EXPECT_EQ(state.SerializeAsString(), Bytes("08 00"));
  // Any non-zero varint is true, and is written back as 1.
  proto::SelectionState live = Parsed<proto::SelectionState>(Bytes("08 80 02"));
  // 80 02 is 256, whose lowest byte is zero, so the whole varint has to be compared with zero and
  // not just its low eight bits.
  EXPECT_TRUE(live.is_live());
  EXPECT_EQ(live.SerializeAsString(), Bytes("08 01"));
}

TEST(StrokeTest, UndefinedShaderTypeIsReEmittedAfterKnownFields) {
  proto::Stroke stroke = Parsed<proto::Stroke>(Bytes("08 07 20 05"));
  // 7 is not a defined shader type. The field counts as absent and reads as its default, while the
  // raw 08 07 is kept with the unknown bytes and so moves behind abgr.
  EXPECT_FALSE(stroke.has_shader_type());
  EXPECT_EQ(stroke.shader_type(), proto::NO_SHADER);
  EXPECT_EQ(stroke.abgr(), 5u);
  EXPECT_EQ(stroke.SerializeAsString(), Bytes("20 05 08 07"));
}

TEST(StrokeTest, PointListsArePackedEvenWithOneElement) {
  proto::Stroke stroke;
  // Coordinates are zigzag encoded, so -1 becomes 1 and 2 becomes 4, one byte each. The times are
  // plain unsigned varints, where a delta of -1 costs five bytes.
  stroke.add_x(-1);
  stroke.add_y(2);
  stroke.add_t(0xFFFFFFFFu);  // a delta of -1
  EXPECT_EQ(stroke.SerializeAsString(), Bytes("2a 01 01 32 01 04 3a 05 ff ff ff ff 0f"));
  // An emptied list writes neither key nor length.
  stroke.clear_x();
  stroke.clear_y();
  stroke.clear_t();
  EXPECT_EQ(stroke.SerializeAsString(), "");
  // Unpacked input is accepted and written packed.
  proto::Stroke back = Parsed<proto::Stroke>(Bytes("28 01 28 03 30 04"));
  // Separate entries 28 01 and 28 03 are zigzag for -1 and -2. They leave as one packed entry, 2a
  // 02 01 03.
  ASSERT_EQ(back.x_size(), 2);
  EXPECT_EQ(back.x(1), -2);
  EXPECT_EQ(back.SerializeAsString(), Bytes("2a 02 01 03 32 01 04"));
}

TEST(PathTest, PackedListsFromTheHostAreWrittenUnpacked) {
  const std::string packed = Bytes(
      "0a 03 01 02 05"                             // MOVE_TO, LINE_TO, CLOSE
      "12 03 01 01 01"
      "1a 10 000000000000e03f 000000000000f0bf");  // 0.5, -1.0
  proto::Path path = Parsed<proto::Path>(packed);
  // Both forms are read, but writing follows the field's own declaration: packed keys 0a, 12 and
  // 1a come back as 08, 10 and 19 before each value.
  ASSERT_EQ(path.segment_type_size(), 3);
  EXPECT_EQ(path.segment_type(2), proto::CLOSE);
  ASSERT_EQ(path.segment_arg_size(), 2);
  EXPECT_EQ(path.segment_arg(1), -1.0);
  EXPECT_EQ(path.SerializeAsString(),
            Bytes("08 01 08 02 08 05 10 01 10 01 10 01"
                  "19 000000000000e03f 19 000000000000f0bf"));
}

TEST(SimulatedInputTest, FloatsAreOneKeyEach) {
  proto::SimulatedInput input;
  for (float x : {1.0f, 2.0f, 3.0f}) input.add_x(x);
  const std::string unpacked = Bytes("0d 0000803f 0d 00000040 0d 00004040");
  // The same three floats are packed in StrokeOutline. Here each value repeats the key 0d, and
  // packed input does not change how the list is written.
  EXPECT_EQ(input.SerializeAsString(), unpacked);
  proto::SimulatedInput back = Parsed<proto::SimulatedInput>(Bytes("0a 0c 0000803f 00000040 00004040"));
  EXPECT_EQ(back.x_size(), 3);
  EXPECT_EQ(back.SerializeAsString(), unpacked);
}

TEST(SnapshotTest, UndefinedElementStatesLeaveTheListShorter) {
  // ALIVE, 0, 3, DEAD as unpacked entries.
  proto::Snapshot snapshot = Parsed<proto::Snapshot>(Bytes("30 01 30 00 30 03 30 02"));
  // Entries are dropped from the list, not replaced by a default, so later ones move up: DEAD was
  // fourth on the wire and is read at index 1. An index into this list need not match the entry's
  // place in the input.
  ASSERT_EQ(snapshot.element_state_index_size(), 2);
  EXPECT_EQ(snapshot.element_state_index(0), proto::ALIVE);
  EXPECT_EQ(snapshot.element_state_index(1), proto::DEAD);
  EXPECT_EQ(snapshot.unknown_fields(), Bytes("30 00 30 03"));
  EXPECT_EQ(snapshot.SerializeAsString(), Bytes("30 01 30 02 30 00 30 03"));
  // The same packed: the undefined values come out as unpacked entries.
  proto::Snapshot packed = Parsed<proto::Snapshot>(Bytes("32 04 01 00 03 02"));
  EXPECT_EQ(packed.element_state_index_size(), 2);
  EXPECT_EQ(packed.SerializeAsString(), Bytes("30 01 30 02 30 00 30 03"));
}

TEST(EnumFieldTest, UndefinedValuesReadAsTheDefault) {
  proto::ImageInfo info = Parsed<proto::ImageInfo>(Bytes("10 05"));
  // An undefined value looks the same as an absent field to has_asset_type and asset_type; only
  // the unknown bytes show that something was sent.
  EXPECT_FALSE(info.has_asset_type());
  EXPECT_EQ(info.asset_type(), proto::DEFAULT);
  EXPECT_EQ(info.unknown_fields(), Bytes("10 05"));

  proto::ToolParams params = Parsed<proto::ToolParams>(Bytes("08 09"));
  EXPECT_FALSE(params.has_tool());
  EXPECT_EQ(params.tool(), proto::MinTool);

  // A negative value is a ten-byte varint and is kept as it came.
  const std::string negative = Bytes("08 ff ff ff ff ff ff ff ff ff 01");
  proto::CreateDocument document = Parsed<proto::CreateDocument>(negative);
  EXPECT_EQ(document.document_type(), proto::SINGLE_USER);
  // Keeping all ten bytes means that reading and rewriting a document does not alter a value that
  // this enum does not define.
  EXPECT_EQ(document.SerializeAsString(), negative);

  proto::SourceDetails details = Parsed<proto::SourceDetails>(Bytes("08 02"));
  // The nested and the flat spelling name the same enum value.
  EXPECT_EQ(details.origin(), proto::SourceDetails::HOST);
  EXPECT_EQ(details.origin(), proto::SourceDetails_Origin_HOST);
  EXPECT_TRUE(proto::SourceDetails::Origin_IsValid(1));
  EXPECT_FALSE(proto::SourceDetails::Origin_IsValid(3));
}

TEST(ScalarTest, SignedAndZigzagEncodings) {
  proto::SequencePoint point;
  point.set_id(-1);
  // A negative id is extended to 64 bits before encoding, so even -1 takes the full ten bytes.
  EXPECT_EQ(point.SerializeAsString(), Bytes("08 ff ff ff ff ff ff ff ff ff 01"));
  EXPECT_EQ(Parsed<proto::SequencePoint>(point.SerializeAsString()).id(), -1);
  proto::Snapshot snapshot;
  snapshot.set_fingerprint(INT64_MIN);
  EXPECT_EQ(snapshot.SerializeAsString(), Bytes("38 80 80 80 80 80 80 80 80 80 01"));
  proto::Stroke stroke;
  stroke.add_x(INT32_MIN);
  stroke.add_x(INT32_MAX);
  // Zigzag maps the smallest int32 to 0xffffffff and the largest to 0xfffffffe. Each takes five
  // bytes, hence the packed length 0a.
  EXPECT_EQ(stroke.SerializeAsString(), Bytes("2a 0a ff ff ff ff 0f fe ff ff ff 0f"));
}

TEST(DefaultsTest, NonZeroDefaults) {
  EXPECT_TRUE(proto::ElementAttributes().selectable());
  EXPECT_TRUE(proto::ElementAttributes().erasable());
  EXPECT_FALSE(proto::ElementAttributes().pushable_a());
  EXPECT_EQ(proto::Border().scale(), 1.0f);
  EXPECT_EQ(proto::Path().radius(), 1.0);
  EXPECT_EQ(proto::Path().end_cap(), proto::ROUND);
  EXPECT_EQ(proto::AffineTransform().scale_x(), 1.0f);
  EXPECT_EQ(proto::AffineTransform().scale_y(), 1.0f);
  // Defaults exist only on the reading side: the scales read as 1, yet a message with nothing set
  // has no bytes.
  EXPECT_EQ(proto::AffineTransform().SerializeAsString(), "");
  EXPECT_EQ(proto::ImageExport().max_dimension_px(), 1024u);
  EXPECT_TRUE(proto::ImageExport().render_background());
  EXPECT_EQ(proto::CameraBoundsConfig().fraction_padding(), 0.1f);
  EXPECT_EQ(proto::CreateDocument().document_type(), proto::SINGLE_USER);
  EXPECT_EQ(proto::CreateDocument().storage_type(), proto::IN_MEMORY);
  EXPECT_EQ(proto::ColorAnimation().duration(), 0.5);
  EXPECT_EQ(proto::ScaleAnimation().duration(), 0.5);
  // The curve was never set. Reading through it gives an empty curve, whose type has its own
  // default.
  EXPECT_EQ(proto::ColorAnimation().curve().type(), proto::SMOOTHSTEP);
  EXPECT_EQ(proto::LineSize().units(), proto::WORLD_UNITS);

  // Present defaults are written; a cleared field reads its default again.
  proto::AffineTransform t;
  t.set_scale_x(1.0f);
  EXPECT_EQ(t.SerializeAsString(), Bytes("1d 0000803f"));
  // After clearing, the scale must be neither the old 3 nor a plain 0, but the declared default.
  t.set_scale_x(3.0f);
  t.clear_scale_x();
  EXPECT_EQ(t.scale_x(), 1.0f);
  proto::Path path;
  path.set_end_cap(proto::BUTT);
  // Clearing the whole message also has to restore defaults that are not zero.
  path.Clear();
  EXPECT_EQ(path.end_cap(), proto::ROUND);
  EXPECT_EQ(proto::CameraBoundsConfig().SerializeAsString(), "");
}

TEST(SubMessageTest, PresentButEmptyIsWrittenAbsentIsNot) {
  proto::EngineState state;
  // Asking for the mutable sub-message makes it present even if nothing is set in it, so code that
  // only wants to read should use the plain accessor.
  state.mutable_page_bounds();
  EXPECT_EQ(state.SerializeAsString(), Bytes("12 00"));
  state.clear_page_bounds();
  EXPECT_EQ(state.SerializeAsString(), "");
  // Clear keeps the sub-message but it is absent and reads as empty.
  state.mutable_camera_position()->set_xlow(2.0f);
  state.Clear();
  EXPECT_FALSE(state.has_camera_position());
  // The 2.0 set above must not show through, although the object that held it is kept for reuse.
  EXPECT_EQ(state.camera_position().xlow(), 0.0f);
  EXPECT_EQ(state.SerializeAsString(), "");
}

TEST(MergeTest, CopyOntoItselfAndUnknownBytesAppend) {
  // Holds one query item, an empty but present start position, a live selection state, and field
  // 31, which the message does not know.
  proto::ToolEvent event =
      Parsed<proto::ToolEvent>(Bytes("12 06 0a 02 0a 00 1a 00 1a 02 08 01 f8 01 05"));
  const std::string before = event.SerializeAsString();
  // Copying normally clears the target first. With source and target the same object that would
  // erase the data, so the copy has to leave it as it is.
  event.CopyFrom(event);
  EXPECT_EQ(event.SerializeAsString(), before);

  proto::ToolEvent target = Parsed<proto::ToolEvent>(Bytes("f0 01 07 12 02 0a 00"));
  target.MergeFrom(event);
  // Unknown bytes are joined with the target's own first. Repeated items are appended, one from
  // each side, while single sub-messages are merged field by field.
  EXPECT_EQ(target.unknown_fields(), Bytes("f0 01 07 f8 01 05"));
  EXPECT_EQ(target.element_query_data().items_size(), 2);
  EXPECT_TRUE(target.selection_state().is_live());
  EXPECT_TRUE(target.element_query_data().has_start_position());
}

TEST(MalformedInputTest, IsRefused) {
  // The rows need not match a field of Command: 0d gives field 1 as a fixed32, which is not how
  // viewport is encoded, yet its value must still be complete.
  const char* cases[] = {
      "0d 00 00",        // fixed32 cut short
      "09 00",           // fixed64 cut short
      "0a 05 10",        // length beyond the end
      "0e",              // wire type 6
      "0f",              // wire type 7
      "00",              // key 0 before the end
      "0a 02 00 00",     // nested message stopped by key 0
      "0a 01 0c",        // nested message stopped by an end-group key
      "08 ff ff ff ff ff ff ff ff ff ff 01",  // varint of eleven bytes
      "a3 01",           // group 20 never closed
  };
  for (const char* hex : cases) {
    proto::Command command;
    EXPECT_FALSE(command.ParseFromString(Bytes(hex))) << hex;
  }
  // A closed unknown group is kept whole.
  const std::string group = Bytes("a3 01 08 01 a4 01");
  // a3 01 opens group 20 and a4 01 closes it. Both keys are kept along with the contents, so the
  // bytes come back unchanged.
  EXPECT_EQ(Parsed<proto::Command>(group).SerializeAsString(), group);
}

// key, then the payload's length as a varint, then the payload.
std::string Wrapped(const std::string& key, const std::string& payload) {
  std::string out = key;
  // Seven bits go out per byte, lowest first, with the top bit set while more follow: 300 gives ac
  // 02. The end is tested after the push, so an empty payload still gets its length byte 00.
  for (size_t n = payload.size();; n >>= 7) {
    out.push_back(static_cast<char>((n & 0x7f) | (n >= 0x80 ? 0x80 : 0)));
    if (n < 0x80) break;
  }
  return out + payload;
}

// A chain of `links` animations below the top one, each in `next`; the
// innermost optionally carries a colour animation with a curve (two more
// levels).
std::string AnimationChain(int links, bool with_curve) {
  proto::ElementAnimation innermost;
  innermost.set_uuid("x");
  if (with_curve) innermost.mutable_color_animation()->mutable_curve()->set_type(proto::EASE_IN);
  std::string bytes = innermost.SerializeAsString();
  // Built from the inside out: each turn wraps all bytes so far as field 4, next, of a new outer
  // animation. With one link the result is 22 03 0a 01 78.
  for (int i = 0; i < links; ++i) bytes = Wrapped("\x22", bytes);
  return bytes;
}

TEST(NestingTest, AnimationChainsBeyondTheBudgetAreRefused) {
  proto::ElementAnimation animation;
  // A hundred nested levels is the most that parses; the top message itself is not counted.
  ASSERT_TRUE(animation.ParseFromString(AnimationChain(100, false)));
  const proto::ElementAnimation* level = &animation;
  int depth = 0;
  // Counting the levels shows that the chain was read to its end and not cut off quietly at some
  // depth.
  while (level->has_next()) {
    level = &level->next();
    ++depth;
  }
  EXPECT_EQ(depth, 100);
  EXPECT_EQ(level->uuid(), "x");
  EXPECT_EQ(animation.SerializeAsString(), AnimationChain(100, false));

  EXPECT_FALSE(animation.ParseFromString(AnimationChain(101, false)));
  // The colour animation and its curve count as levels too.
  EXPECT_TRUE(animation.ParseFromString(AnimationChain(98, true)));
  // 98 links and the two extra levels make 100 and pass; 99 links make 101 and fail.
  EXPECT_FALSE(animation.ParseFromString(AnimationChain(99, true)));
  // Inside a command, the command's own field is one more level.
  proto::Command command;
  // The key e2 01 is the command's element_animation. That level plus 99 links again makes 100.
  EXPECT_TRUE(command.ParseFromString(Wrapped(Bytes("e2 01"), AnimationChain(99, false))));
  EXPECT_FALSE(command.ParseFromString(Wrapped(Bytes("e2 01"), AnimationChain(100, false))));
}

}  // namespace
}  // namespace quillora
