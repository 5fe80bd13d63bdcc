// Every message of the field tables against its generated class: type name
// and initialization, defaults while absent, the tag and value bytes of each
// field, round trips, copies, moves and Clear, both forms of repeated
// scalars, field order and merging, mistyped and unknown fields, undefined
// enum values; and every extension field through its identifier: registered
// at its number, written after the known fields and before the unknown ones.
#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "schema_table_cases.h"
#include "wire_bytes.h"

namespace orv_schema_testing {
namespace {

std::string Where(const FieldCase& f) {
  return std::string("field ") + f.name + " (" + std::to_string(f.number) + ")";
}

bool IsRepeated(const FieldCase& f) { return f.label == Label::kRepeated || f.label == Label::kPacked; }
bool IsRepeatedScalar(const FieldCase& f) { return IsRepeated(f) && f.wire != 2; }
int SampleCount(const FieldCase& f) { return IsRepeated(f) ? 2 : 1; }

// n values, the two samples in turn, one tag each.
std::string Unpacked(const FieldCase& f, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += Key(f.number, f.wire) + f.sample[i % 2].str();
  return out;
}

std::string Packed(const FieldCase& f, int n) {
  std::string payload;
  for (int i = 0; i < n; ++i) payload += f.sample[i % 2].str();
  return LengthDelimited(f.number, payload);
}

// The samples as the message writes them.
std::string Declared(const FieldCase& f) {
  return f.label == Label::kPacked ? Packed(f, 2) : Unpacked(f, SampleCount(f));
}

std::string Unknown(const ExtensionCase& c, const MessageLite& m) { return c.unknown_fields(m); }

Observed Look(const FieldCase& f, const MessageLite& m) {
  Observed o;
  f.observe(m, &o);
  return o;
}

// What the field reads after taking n values as Unpacked/Packed writes them.
std::vector<std::string> SampleTexts(const FieldCase& f, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(f.sample_text[i % 2]);
  return out;
}

std::vector<std::string> DefaultTexts(const FieldCase& f) {
  if (IsRepeated(f)) return {};
  return {f.default_text};
}

void ExpectHolds(const FieldCase& f, const MessageLite& m, int n) {
  Observed o = Look(f, m);
  EXPECT_EQ(o.count, n) << Where(f);
  EXPECT_EQ(o.values, SampleTexts(f, n)) << Where(f);
  if (f.kind == Kind::kMessage) {
    EXPECT_FALSE(o.shared_default) << Where(f);
  }
}

void ExpectAbsent(const FieldCase& f, const MessageLite& m) {
  Observed o = Look(f, m);
  EXPECT_EQ(o.count, 0) << Where(f);
  EXPECT_EQ(o.values, DefaultTexts(f)) << Where(f);
  if (f.kind == Kind::kMessage) {
    EXPECT_EQ(o.shared_default, !IsRepeated(f)) << Where(f);
  }
}

// Values outside the valid set: next to each valid value (so just outside
// both ends and at both ends of each gap), every value of the gaps of a
// small set, and a few common mistakes.
std::vector<int> UndefinedEnumValues(const FieldCase& f) {
  std::set<int> valid(f.enum_values, f.enum_values + f.enum_value_count);
  std::set<int> out = {-1, 0, 1000};
  for (int v : valid) {
    if (v > std::numeric_limits<int>::min()) out.insert(v - 1);
    if (v < std::numeric_limits<int>::max()) out.insert(v + 1);
  }
  if (static_cast<int64_t>(*valid.rbegin()) - *valid.begin() <= 256) {
    for (int v = *valid.begin(); v < *valid.rbegin(); ++v) out.insert(v);
  }
  std::vector<int> undefined;
  for (int v : out) {
    if (valid.count(v) == 0) undefined.push_back(v);
  }
  return undefined;
}

class MessageTableTest : public ::testing::TestWithParam<MessageCase> {
 protected:
  const MessageCase& Case() const { return GetParam(); }
  std::unique_ptr<MessageLite> NewMessage() const {
    return std::unique_ptr<MessageLite>(Case().default_instance().New());
  }
  // Parses as a whole message, or without the required-field check where the
  // samples can leave the message uninitialized.
  bool Parse(MessageLite* m, const std::string& bytes) const {
    if (!Case().parse_partial) return m->ParseFromString(bytes);
    m->Clear();
    return ParsePartial(m, bytes);
  }
  void ExpectOthersAbsent(const MessageLite& m, const FieldCase* except) const {
    for (const FieldCase& g : Case()) {
      if (&g != except) ExpectAbsent(g, m);
    }
  }
  std::string Unknown(const MessageLite& m) const { return Case().unknown_fields(m); }
};

TEST_P(MessageTableTest, TypeNameAndInitialization) {
  const MessageCase& c = Case();
  EXPECT_EQ(c.default_instance().GetTypeName(), c.type_name);
  auto m = NewMessage();
  EXPECT_EQ(m->GetTypeName(), c.type_name);
  EXPECT_EQ(m->IsInitialized(), !c.has_required);
  EXPECT_EQ(c.default_instance().IsInitialized(), !c.has_required);
  EXPECT_EQ(m->MissingFieldsText(), "(cannot determine missing fields for lite message)");
}

TEST_P(MessageTableTest, AbsentFieldsReadTheirDefaultsAndWriteNothing) {
  auto m = NewMessage();
  ExpectOthersAbsent(*m, nullptr);
  ExpectOthersAbsent(Case().default_instance(), nullptr);
  EXPECT_EQ(m->ComputeByteSize(), 0u);
  EXPECT_EQ(m->SerializeAsString(), "");
  ASSERT_TRUE(Parse(m.get(), ""));
  ExpectOthersAbsent(*m, nullptr);
}

TEST_P(MessageTableTest, EachFieldRoundTripsUnderItsTag) {
  for (const FieldCase& f : Case()) {
    SCOPED_TRACE(Where(f));
    const std::string bytes = Declared(f);
    auto m = NewMessage();
    ASSERT_TRUE(Parse(m.get(), bytes));
    ExpectHolds(f, *m, SampleCount(f));
    EXPECT_EQ(Unknown(*m), "");
    ExpectOthersAbsent(*m, &f);
    EXPECT_EQ(m->ComputeByteSize(), bytes.size());
    EXPECT_EQ(m->SerializeAsString(), bytes);
    // A copy holds the same; Clear brings back the default.
    std::unique_ptr<MessageLite> copy(m->New());
    copy->MergeFromMessage(*m);
    EXPECT_EQ(copy->SerializeAsString(), bytes);
    m->Clear();
    ExpectAbsent(f, *m);
    EXPECT_EQ(m->SerializeAsString(), "");
  }
}

TEST_P(MessageTableTest, RepeatedScalarsAcceptBothForms) {
  for (const FieldCase& f : Case()) {
    if (!IsRepeatedScalar(f)) continue;
    SCOPED_TRACE(Where(f));
    for (const std::string& input : {Unpacked(f, 2), Packed(f, 2)}) {
      auto m = NewMessage();
      ASSERT_TRUE(Parse(m.get(), input));
      ExpectHolds(f, *m, 2);
      EXPECT_EQ(m->SerializeAsString(), Declared(f));
    }
    // Both forms in one message append to one list.
    auto m = NewMessage();
    ASSERT_TRUE(Parse(m.get(), Packed(f, 2) + Unpacked(f, 1)));
    EXPECT_EQ(Look(f, *m).count, 3);
    // An empty packed list adds nothing and writes nothing.
    ASSERT_TRUE(Parse(m.get(), LengthDelimited(f.number, "")));
    EXPECT_EQ(Look(f, *m).count, 0);
    EXPECT_EQ(m->SerializeAsString(), "");
  }
}

TEST_P(MessageTableTest, FieldsAreWrittenInNumberOrder) {
  // Every field, but only the first member of each oneof group.
  std::vector<const FieldCase*> fields;
  std::set<int> oneofs;
  for (const FieldCase& f : Case()) {
    if (f.oneof < 0 || oneofs.insert(f.oneof).second) fields.push_back(&f);
  }
  std::sort(fields.begin(), fields.end(),
            [](const FieldCase* a, const FieldCase* b) { return a->number < b->number; });
  std::string reversed, ordered;
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) reversed += Declared(**it);
  for (const FieldCase* f : fields) ordered += Declared(*f);
  auto m = NewMessage();
  ASSERT_TRUE(Parse(m.get(), reversed));
  for (const FieldCase* f : fields) ExpectHolds(*f, *m, SampleCount(*f));
  EXPECT_EQ(m->SerializeAsString(), ordered);

  // Merging appends repeated values and keeps singular ones.
  std::unique_ptr<MessageLite> twice(m->New());
  twice->MergeFromMessage(*m);
  twice->MergeFromMessage(*m);
  for (const FieldCase* f : fields) ExpectHolds(*f, *twice, IsRepeated(*f) ? 4 : 1);
}

// Moves through the generated class: every field reaches the moved-to
// message, a constructed-from message is left empty and usable, and an
// assigned-from one holds what the target held.
TEST_P(MessageTableTest, MovesTakeEveryField) {
  std::vector<const FieldCase*> fields;
  std::set<int> oneofs;
  for (const FieldCase& f : Case()) {
    if (f.oneof < 0 || oneofs.insert(f.oneof).second) fields.push_back(&f);
  }
  std::string bytes;
  for (const FieldCase* f : fields) bytes += Declared(*f);
  std::set<int> numbers;
  for (const FieldCase& f : Case()) numbers.insert(f.number);
  int unused = 1;
  while (numbers.count(unused) != 0) ++unused;
  const std::string unknown = Key(unused, 0) + Varint(1);
  bytes += unknown;
  auto m = NewMessage();
  ASSERT_TRUE(Parse(m.get(), bytes));
  const std::string written = m->SerializeAsString();

  std::unique_ptr<MessageLite> moved(Case().move_new(m.get()));
  for (const FieldCase* f : fields) ExpectHolds(*f, *moved, SampleCount(*f));
  EXPECT_EQ(moved->SerializeAsString(), written);
  ExpectOthersAbsent(*m, nullptr);
  EXPECT_EQ(Unknown(*m), "");
  EXPECT_EQ(m->SerializeAsString(), "");
  ASSERT_TRUE(Parse(m.get(), bytes));
  EXPECT_EQ(m->SerializeAsString(), written);

  auto target = NewMessage();
  ASSERT_TRUE(Parse(target.get(), unknown));
  Case().move_assign(target.get(), moved.get());
  EXPECT_EQ(target->SerializeAsString(), written);
  EXPECT_EQ(moved->SerializeAsString(), unknown);
  ExpectOthersAbsent(*moved, nullptr);
}

TEST_P(MessageTableTest, MistypedAndUnknownFieldsAreKeptVerbatim) {
  int top = 0;
  for (const FieldCase& f : Case()) {
    top = std::max(top, f.number);
    SCOPED_TRACE(Where(f));
    // A known number under another wire type is not the field.
    std::string other;
    switch (f.wire) {
      case 0: other = Key(f.number, 5) + LittleEndian(0x01020304, 4); break;
      case 5: other = Key(f.number, 1) + LittleEndian(0x0102030405060708ull, 8); break;
      case 1: other = Key(f.number, 5) + LittleEndian(0x01020304, 4); break;
      default: other = Key(f.number, 0) + Varint(9); break;
    }
    auto m = NewMessage();
    ASSERT_TRUE(Parse(m.get(), other + Declared(f)));
    ExpectHolds(f, *m, SampleCount(f));
    EXPECT_EQ(Unknown(*m), other);
    EXPECT_EQ(m->SerializeAsString(), Declared(f) + other);
  }
  // A number the message does not use, in every wire type, groups included.
  const int unused = top + 1;
  const std::string unknown = Key(unused, 0) + Varint(5) + Key(unused, 1) + LittleEndian(7, 8) +
                              Key(unused, 2) + Varint(1) + "z" + Key(unused, 3) +
                              Key(1, 0) + Varint(1) + Key(unused, 4) + Key(unused, 5) +
                              LittleEndian(3, 4);
  auto m = NewMessage();
  ASSERT_TRUE(Parse(m.get(), unknown));
  ExpectOthersAbsent(*m, nullptr);
  EXPECT_EQ(Unknown(*m), unknown);
  EXPECT_EQ(m->SerializeAsString(), unknown);
  m->Clear();
  EXPECT_EQ(Unknown(*m), "");
}

TEST_P(MessageTableTest, UnknownFieldNumbersAreKeptAfterTheKnownFields) {
  const MessageCase& c = Case();
  std::set<int> numbers;
  for (const FieldCase& f : c) numbers.insert(f.number);
  int unused = 1;
  while (numbers.count(unused) != 0) ++unused;
  const std::string unknown = Key(unused, 0) + Varint(5);
  const std::string known = c.field_count == 0 ? "" : Declared(c.fields[c.field_count - 1]);
  auto m = NewMessage();
  ASSERT_TRUE(Parse(m.get(), unknown + known));
  EXPECT_EQ(Unknown(*m), unknown);
  EXPECT_EQ(m->SerializeAsString(), known + unknown);
  if (c.field_count != 0) {
    const FieldCase& last = c.fields[c.field_count - 1];
    ExpectHolds(last, *m, SampleCount(last));
  }
}

TEST_P(MessageTableTest, UndefinedEnumValuesGoToTheUnknownFields) {
  for (const FieldCase& f : Case()) {
    if (f.kind != Kind::kEnum) continue;
    SCOPED_TRACE(Where(f));
    for (int bad : UndefinedEnumValues(f)) {
      SCOPED_TRACE("value " + std::to_string(bad));
      const std::string bad_entry = Key(f.number, 0) + SignedVarint(bad);
      auto m = NewMessage();
      ASSERT_TRUE(Parse(m.get(), bad_entry));
      ExpectAbsent(f, *m);
      EXPECT_EQ(Unknown(*m), bad_entry);
      EXPECT_EQ(m->SerializeAsString(), bad_entry);
      const std::string good_entry = Unpacked(f, 1);
      if (!IsRepeated(f)) {
        // A later defined value is taken; the undefined one stays unknown.
        ASSERT_TRUE(Parse(m.get(), good_entry + bad_entry));
        ExpectHolds(f, *m, 1);
        EXPECT_EQ(m->SerializeAsString(), good_entry + bad_entry);
        continue;
      }
      // In a list, unpacked or packed, the defined values stay in order and
      // each undefined one becomes its own unpacked unknown entry.
      const std::string bad_value = SignedVarint(bad);
      const std::string packed_payload =
          f.sample[0].str() + bad_value + f.sample[1].str() + bad_value;
      for (const std::string& input :
           {good_entry + bad_entry + Key(f.number, 0) + f.sample[1].str() + bad_entry,
            LengthDelimited(f.number, packed_payload)}) {
        ASSERT_TRUE(Parse(m.get(), input));
        ExpectHolds(f, *m, 2);
        EXPECT_EQ(Unknown(*m), bad_entry + bad_entry);
        EXPECT_EQ(m->SerializeAsString(), Declared(f) + bad_entry + bad_entry);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllMessages, MessageTableTest, ::testing::ValuesIn(AllMessageCases()),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                           return std::string(info.param.param_name);
                         });

class ExtensionTableTest : public ::testing::TestWithParam<ExtensionCase> {
 protected:
  const ExtensionCase& Case() const { return GetParam(); }
  std::unique_ptr<MessageLite> NewExtendee() const {
    return std::unique_ptr<MessageLite>(Case().extendee_default().New());
  }
  // The extended type's case, when the tables list it.
  const MessageCase* ExtendeeCase() const {
    static const std::vector<MessageCase> all = AllMessageCases();
    for (const MessageCase& m : all) {
      if (std::string(m.type_name) == Case().extendee_type_name) return &m;
    }
    return nullptr;
  }
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExtensionTableTest);

TEST_P(ExtensionTableTest, IdentifierNamesTheNumberAndAMessageType) {
  const ExtensionCase& c = Case();
  EXPECT_EQ(c.identifier_number, c.number);
  EXPECT_EQ(c.identifier_type, 11);
  EXPECT_EQ(c.extendee_default().GetTypeName(), c.extendee_type_name);
}

TEST_P(ExtensionTableTest, AbsentExtensionReadsTheTypesDefaultInstance) {
  const ExtensionCase& c = Case();
  auto m = NewExtendee();
  EXPECT_FALSE(c.has(*m));
  EXPECT_EQ(&c.get(*m), &c.type_default());
  EXPECT_FALSE(c.has(c.extendee_default()));
}

TEST_P(ExtensionTableTest, RegisteredExtensionIsWrittenBetweenKnownAndUnknownFields) {
  const ExtensionCase& c = Case();
  const std::string entry = LengthDelimited(c.number, "");
  // The extended type's highest field below the number, and a number it
  // does not use, when the tables list the type.
  std::string known, unknown;
  if (const MessageCase* m = ExtendeeCase()) {
    std::set<int> numbers;
    const FieldCase* top = nullptr;
    for (const FieldCase& f : *m) {
      numbers.insert(f.number);
      if (f.number < c.number && (top == nullptr || f.number > top->number)) top = &f;
    }
    if (top != nullptr) known = Declared(*top);
    int unused = 1;
    while (numbers.count(unused) != 0) ++unused;
    if (unused < c.number) unknown = Key(unused, 0) + Varint(5);
  }
  auto m = NewExtendee();
  ASSERT_TRUE(ParsePartial(m.get(), unknown + entry + known));
  EXPECT_TRUE(c.has(*m));
  EXPECT_NE(&c.get(*m), &c.type_default());
  EXPECT_EQ(Unknown(c, *m), unknown);
  EXPECT_EQ(m->SerializeAsString(), known + entry + unknown);

  std::unique_ptr<MessageLite> copy(m->New());
  copy->MergeFromMessage(*m);
  EXPECT_TRUE(c.has(*copy));
  EXPECT_EQ(copy->SerializeAsString(), known + entry + unknown);

  m->Clear();
  EXPECT_FALSE(c.has(*m));
  EXPECT_EQ(m->SerializeAsString(), "");
}

TEST_P(ExtensionTableTest, UnregisteredNumberOfTheRangeStaysUnknown) {
  const ExtensionCase& c = Case();
  if (c.unregistered_number == 0) GTEST_SKIP() << "every number of the range is taken";
  const std::string entry = LengthDelimited(c.unregistered_number, Key(1, 0) + Varint(1));
  auto m = NewExtendee();
  ASSERT_TRUE(ParsePartial(m.get(), entry));
  EXPECT_FALSE(c.has(*m));
  EXPECT_EQ(Unknown(c, *m), entry);
  EXPECT_EQ(m->SerializeAsString(), entry);
}

INSTANTIATE_TEST_SUITE_P(AllExtensions, ExtensionTableTest,
                         ::testing::ValuesIn(AllExtensionCases()),
                         [](const ::testing::TestParamInfo<ExtensionCase>& info) {
                           return std::string(info.param.param_name);
                         });

TEST(MessageTableCoverageTest, EveryTableMessageHasACase) {
  // The count the test's build states, held against what the tables yield.
  EXPECT_EQ(AllMessageCases().size(), ExpectedMessageCount());
}

}  // namespace
}  // namespace orv_schema_testing
