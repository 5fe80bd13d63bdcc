// Every engine message against its table: type name, the tag and value
// bytes of each field, the value read when absent, round trips in both
// repeated forms, unknown and mistyped fields, undefined enum values.
#include <cstring>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "message_cases.h"

namespace quillora_proto_test {
namespace {

// Base-128 with the low seven bits first and the top bit set on every byte but the last: 300 gives
// AC 02. The last push stands outside the loop, so 0 still gives one byte.
std::string Varint(uint64_t v) {
  std::string out;
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
  return out;
}

// The field number sits above three bits of wire type: field 1 with wire type 2 is 0A. From field
// 16 on the key takes two bytes.
std::string Key(int number, int wire) { return Varint((static_cast<uint64_t>(number) << 3) | wire); }

// Shifts instead of copying memory, so the low byte comes first whatever the host's byte order.
std::string LittleEndian(uint64_t bits, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
  return out;
}

// The wire type of a single value. A packed list is length-delimited whatever its kind, so Packed
// writes wire type 2 itself. The default covers the varint kinds, with zigzag, bool and enum among
// them.
int WireOf(Kind kind) {
  switch (kind) {
    case Kind::kFloat: return 5;
    case Kind::kDouble: return 1;
    case Kind::kString: case Kind::kBytes: case Kind::kMessage: return 2;
    default: return 0;
  }
}

bool IsLengthDelimited(Kind kind) { return WireOf(kind) == 2; }

// Needs a non-empty enum_values, so call it for enum fields only.
int LargestEnumValue(const FieldCase& f) {
  int top = f.enum_values.front();
  for (int v : f.enum_values) top = std::max(top, v);
  return top;
}

// The bytes of one sample value, without key.
std::string SampleValue(const FieldCase& f) {
  switch (f.kind) {
    case Kind::kUInt32: return Varint(kSampleUInt32);
    // A negative int32 is widened to 64 bits with its sign, so -7 takes ten bytes, not five.
    case Kind::kInt32: return Varint(static_cast<uint64_t>(static_cast<int64_t>(kSampleInt32)));
    case Kind::kInt64: return Varint(static_cast<uint64_t>(kSampleInt64));
    // Zigzag keeps small negatives short: for -3 the shift gives FFFFFFFA, and the xor with all
    // ones leaves 5, a single byte. The shift is done on the unsigned value, the sign spread on
    // the signed one.
    case Kind::kSInt32: return Varint((static_cast<uint32_t>(kSampleSInt32) << 1) ^ (kSampleSInt32 >> 31));
    case Kind::kBool: return Varint(kSampleBool ? 1 : 0);
    case Kind::kEnum: return Varint(static_cast<uint64_t>(static_cast<int64_t>(LargestEnumValue(f))));
    case Kind::kFloat: {
      uint32_t bits;
      std::memcpy(&bits, &kSampleFloat, 4);
      return LittleEndian(bits, 4);
    }
    case Kind::kDouble: {
      uint64_t bits;
      std::memcpy(&bits, &kSampleDouble, 8);
      return LittleEndian(bits, 8);
    }
    case Kind::kString: return Varint(SampleString().size()) + SampleString();
    case Kind::kBytes: return Varint(SampleBytes().size()) + SampleBytes();
    // An empty sub-message is a length of 0 with no bytes after it.
    case Kind::kMessage: return Varint(0);
  }
  return "";
}

// Repeats the key before each value, the form of singular fields and of unpacked lists.
std::string Unpacked(const FieldCase& f, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += Key(f.number, WireOf(f.kind)) + SampleValue(f);
  return out;
}

// One key, then the payload's length in bytes, not its number of values: two samples of 300 give
// length 4 and AC 02 AC 02.
std::string Packed(const FieldCase& f, int n) {
  std::string payload;
  for (int i = 0; i < n; ++i) payload += SampleValue(f);
  return Key(f.number, 2) + Varint(payload.size()) + payload;
}

// Lists get two values, so that a parser keeping just the last one would fail the count.
int SampleCount(const FieldCase& f) { return f.label == Label::kOptional ? 1 : 2; }

// The sample as the message writes it.
std::string Declared(const FieldCase& f) {
  return f.label == Label::kPacked ? Packed(f, 2) : Unpacked(f, SampleCount(f));
}

// Strings, bytes and messages have no packed form, so the test of both forms skips them.
bool IsRepeatedScalar(const FieldCase& f) {
  return f.label != Label::kOptional && !IsLengthDelimited(f.kind);
}

// Each test below runs once per message case, and most loop over its fields with a fresh message
// for each.
class MessageTableTest : public ::testing::TestWithParam<MessageCase> {
 protected:
  std::unique_ptr<MessageLite> NewMessage() const {
    return std::unique_ptr<MessageLite>(GetParam().default_instance->New());
  }
  // Every field other than `except` is absent and reads its default.
  void ExpectOthersAbsent(const MessageLite& m, const FieldCase* except) const {
    for (const FieldCase& g : GetParam().fields) {
      // Compared by address, so `except` must point into GetParam().fields; a copy of the case
      // would not be skipped.
      if (&g == except) continue;
      EXPECT_EQ(g.count(m), 0) << g.name;
      EXPECT_TRUE(g.is_default(m)) << g.name;
    }
  }
};

TEST_P(MessageTableTest, TypeNameAndInitialization) {
  const MessageCase& c = GetParam();
  EXPECT_EQ(c.default_instance->GetTypeName(), std::string("quillora.proto.") + c.name);
  auto m = NewMessage();
  EXPECT_EQ(m->GetTypeName(), c.default_instance->GetTypeName());
  // A message with nothing set counts as initialized, so no field may be required.
  EXPECT_TRUE(m->IsInitialized());
  EXPECT_TRUE(c.default_instance->IsInitialized());
  EXPECT_EQ(m->MissingFieldsText(), "(cannot determine missing fields for lite message)");
}

TEST_P(MessageTableTest, AbsentFieldsReadTheirDefaults) {
  const MessageCase& c = GetParam();
  auto m = NewMessage();
  ExpectOthersAbsent(*m, nullptr);
  ExpectOthersAbsent(*c.default_instance, nullptr);
  for (const FieldCase& f : c.fields) {
    if (f.reads_default_instance == nullptr) continue;
    EXPECT_TRUE(f.reads_default_instance(*m)) << f.name;
    EXPECT_TRUE(f.reads_default_instance(*c.default_instance)) << f.name;
  }
  EXPECT_EQ(m->SerializeAsString(), "");
  ASSERT_TRUE(m->ParseFromString(""));
  ExpectOthersAbsent(*m, nullptr);
}

TEST_P(MessageTableTest, EachFieldRoundTripsUnderItsTag) {
  const MessageCase& c = GetParam();
  for (const FieldCase& f : c.fields) {
    SCOPED_TRACE(f.name);
    const std::string bytes = Declared(f);
    auto m = NewMessage();
    ASSERT_TRUE(m->ParseFromString(bytes));
    EXPECT_EQ(f.count(*m), SampleCount(f));
    EXPECT_TRUE(f.holds_sample(*m));
    EXPECT_EQ(c.unknown(*m), "");
    // Catches a field that is stored under, or also sets, another field's accessor.
    ExpectOthersAbsent(*m, &f);
    EXPECT_EQ(m->SerializeAsString(), bytes);
    EXPECT_EQ(m->ComputeByteSize(), bytes.size());
    // A copy holds the same; Clear brings back the default.
    std::unique_ptr<MessageLite> copy(m->New());
    copy->MergeFromMessage(*m);
    EXPECT_EQ(copy->SerializeAsString(), bytes);
    m->Clear();
    EXPECT_EQ(f.count(*m), 0);
    EXPECT_TRUE(f.is_default(*m));
    EXPECT_EQ(m->SerializeAsString(), "");
  }
}

TEST_P(MessageTableTest, RepeatedScalarsAcceptBothForms) {
  for (const FieldCase& f : GetParam().fields) {
    if (!IsRepeatedScalar(f)) continue;
    SCOPED_TRACE(f.name);
    // Whichever form comes in, the message writes back the one its label declares.
    for (const std::string& input : {Unpacked(f, 2), Packed(f, 2)}) {
      auto m = NewMessage();
      ASSERT_TRUE(m->ParseFromString(input));
      EXPECT_EQ(f.count(*m), 2);
      EXPECT_TRUE(f.holds_sample(*m));
      EXPECT_EQ(m->SerializeAsString(), Declared(f));
    }
    // Both forms in one message append to one list.
    auto m = NewMessage();
    ASSERT_TRUE(m->ParseFromString(Packed(f, 2) + Unpacked(f, 1)));
    EXPECT_EQ(f.count(*m), 3);
    // An empty packed list adds nothing and writes nothing.
    ASSERT_TRUE(m->ParseFromString(Key(f.number, 2) + Varint(0)));
    // The message held three values before this parse, so 0 also shows that parsing drops the
    // earlier content.
    EXPECT_EQ(f.count(*m), 0);
    EXPECT_EQ(m->SerializeAsString(), "");
  }
}

// Feeds the fields in reverse and expects them back in table order, so the table must list them by
// ascending number.
TEST_P(MessageTableTest, FieldsAreWrittenInNumberOrder) {
  const MessageCase& c = GetParam();
  std::string reversed, ordered;
  for (auto it = c.fields.rbegin(); it != c.fields.rend(); ++it) reversed += Declared(*it);
  for (const FieldCase& f : c.fields) ordered += Declared(f);
  auto m = NewMessage();
  ASSERT_TRUE(m->ParseFromString(reversed));
  for (const FieldCase& f : c.fields) {
    EXPECT_EQ(f.count(*m), SampleCount(f)) << f.name;
    EXPECT_TRUE(f.holds_sample(*m)) << f.name;
  }
  EXPECT_EQ(m->SerializeAsString(), ordered);

  // Merging appends repeated values and keeps singular ones.
  std::unique_ptr<MessageLite> twice(m->New());
  twice->MergeFromMessage(*m);
  twice->MergeFromMessage(*m);
  for (const FieldCase& f : c.fields) {
    // Two merges of a two-value list give 4, while a singular field stays at 1. The holds_sample
    // check therefore has to accept lists of four as well as of two.
    EXPECT_EQ(f.count(*twice), f.label == Label::kOptional ? 1 : 4) << f.name;
    EXPECT_TRUE(f.holds_sample(*twice)) << f.name;
  }
}

TEST_P(MessageTableTest, MistypedAndUnknownFieldsAreKeptVerbatim) {
  const MessageCase& c = GetParam();
  int top = 0;
  for (const FieldCase& f : c.fields) {
    top = std::max(top, f.number);
    SCOPED_TRACE(f.name);
    // A known number under another wire type is not the field.
    std::string other;
    // Each case picks a wire type the field cannot take. Type 2 is not used against scalars,
    // because a repeated one would read it as a packed list.
    switch (WireOf(f.kind)) {
      case 0: other = Key(f.number, 5) + LittleEndian(0x01020304, 4); break;
      case 5: other = Key(f.number, 1) + LittleEndian(0x0102030405060708ull, 8); break;
      case 1: other = Key(f.number, 5) + LittleEndian(0x01020304, 4); break;
      default: other = Key(f.number, 0) + Varint(9); break;
    }
    auto m = NewMessage();
    ASSERT_TRUE(m->ParseFromString(other + Declared(f)));
    EXPECT_EQ(f.count(*m), SampleCount(f));
    EXPECT_EQ(c.unknown(*m), other);
    // The mistyped entry came first in the input but is written after the known field, as unknown
    // bytes go last.
    EXPECT_EQ(m->SerializeAsString(), Declared(f) + other);
  }
  // A number the message does not use, in every wire type, groups included.
  const int unused = top + 1;
  // Wire types 3 and 4 open and close a group. The entry inside it has number 1, which the message
  // may use itself, yet it must stay within the group's bytes and not set that field. With no
  // fields in the table, top is 0 and the unused number is 1.
  const std::string unknown = Key(unused, 0) + Varint(5) + Key(unused, 1) + LittleEndian(7, 8) +
                              Key(unused, 2) + Varint(1) + "z" + Key(unused, 3) +
                              Key(1, 0) + Varint(1) + Key(unused, 4) + Key(unused, 5) +
                              LittleEndian(3, 4);
  auto m = NewMessage();
  ASSERT_TRUE(m->ParseFromString(unknown));
  ExpectOthersAbsent(*m, nullptr);
  EXPECT_EQ(c.unknown(*m), unknown);
  EXPECT_EQ(m->SerializeAsString(), unknown);
  m->Clear();
  // Clear has to drop the unknown bytes too, or they would be written again with the next content.
  EXPECT_EQ(c.unknown(*m), "");
}

TEST_P(MessageTableTest, UndefinedEnumValuesGoToTheUnknownFields) {
  for (const FieldCase& f : GetParam().fields) {
    if (f.kind != Kind::kEnum) continue;
    SCOPED_TRACE(f.name);
    const int top = LargestEnumValue(f);
    // One value just above the defined ones, a negative one that takes a ten-byte varint, and one
    // far off. The last two are not checked against the enum, so a schema that defines -1 or 1000
    // would break this test; 0 is added only where the enum lacks it.
    std::vector<int> undefined = {top + 1, -1, 1000};
    if (std::find(f.enum_values.begin(), f.enum_values.end(), 0) == f.enum_values.end()) {
      undefined.push_back(0);
    }
    for (int bad : undefined) {
      SCOPED_TRACE(bad);
      // Wire type 0 even for a packed field, since this is also the form in which an undefined
      // value is kept.
      const std::string bad_entry =
          Key(f.number, 0) + Varint(static_cast<uint64_t>(static_cast<int64_t>(bad)));
      const std::string good_entry = Unpacked(f, 1);
      auto m = NewMessage();
      if (f.label == Label::kOptional) {
        ASSERT_TRUE(m->ParseFromString(bad_entry));
        EXPECT_EQ(f.count(*m), 0);
        EXPECT_TRUE(f.is_default(*m));
        EXPECT_EQ(GetParam().unknown(*m), bad_entry);
        EXPECT_EQ(m->SerializeAsString(), bad_entry);
        // A later defined value is taken; the undefined one stays unknown.
        ASSERT_TRUE(m->ParseFromString(good_entry + bad_entry));
        EXPECT_EQ(f.count(*m), 1);
        EXPECT_TRUE(f.holds_sample(*m));
        EXPECT_EQ(m->SerializeAsString(), good_entry + bad_entry);
        continue;
      }
      // In a list, unpacked or packed, the defined values stay in order and
      // each undefined one becomes its own unpacked unknown entry.
      const std::string value = SampleValue(f);
      const std::string bad_value = Varint(static_cast<uint64_t>(static_cast<int64_t>(bad)));
      // Good and bad values alternate, so the parser has to go on after an undefined value instead
      // of dropping the rest of the list.
      const std::string packed_payload = value + bad_value + value + bad_value;
      for (const std::string& input :
           {good_entry + bad_entry + good_entry + bad_entry,
            Key(f.number, 2) + Varint(packed_payload.size()) + packed_payload}) {
        // The same message takes both inputs, so a count of 2 on the second pass relies on parsing
        // to clear the first result.
        ASSERT_TRUE(m->ParseFromString(input));
        EXPECT_EQ(f.count(*m), 2);
        EXPECT_TRUE(f.holds_sample(*m));
        EXPECT_EQ(GetParam().unknown(*m), bad_entry + bad_entry);
        EXPECT_EQ(m->SerializeAsString(), Declared(f) + bad_entry + bad_entry);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllMessages, MessageTableTest, ::testing::ValuesIn(AllMessageCases()),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                           // The message name becomes the test name suffix, so names must be
                           // unique and made of letters, digits and underscores, as gtest
                           // requires.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quillora_proto_test
