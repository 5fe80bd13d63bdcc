// Every message of the schema tables: type name, defaults while absent, the
// tag and value bytes of each field, round trips, Clear, the packed and
// unpacked forms of repeated scalars, out-of-set enum values and unknown
// field numbers.
#include <ostream>
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "serix/io/coded_stream.h"
#include "offline/routing/proto/tests/message_cases.h"

namespace routing_proto_testing {

// Has to stay in the namespace of MessageCase, outside the unnamed one, where gtest finds it by
// argument-dependent lookup. Without it, gtest would print a parameter as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.type_name; }

namespace {

using ::zentrik::serix::io::CodedInputStream;

// Parses without the required-field check, as sub-messages are parsed.
bool ParsePartial(MessageLite* message, const std::string& bytes) {
  CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<int>(bytes.size()));
  // The second condition demands that reading stopped at the end of the input and not at some
  // earlier tag.
  return message->MergeFieldsFrom(&input) && input.ConsumedEntireMessage();
}

class MessageTableTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTableTest, FreshMessageReadsDefaultsAndWritesNothing) {
  const MessageCase& c = GetParam();
  auto message = c.make();
  EXPECT_EQ(message->GetTypeName(), c.type_name);
  for (const FieldCase& f : c.fields) {
    EXPECT_TRUE(f.is_default(*message)) << "field " << f.number;
  }
  EXPECT_EQ(message->ComputeByteSize(), 0u);
  EXPECT_EQ(message->SerializeAsString(), "");
}

TEST_P(MessageTableTest, EachFieldParsesRoundTripsAndClears) {
  const MessageCase& c = GetParam();
  for (const FieldCase& f : c.fields) {
    SCOPED_TRACE("field " + std::to_string(f.number));
    auto message = c.make();
    // ASSERT leaves the whole test, so after a failed parse the remaining fields are not tried;
    // the EXPECT checks let the loop go on.
    ASSERT_TRUE(ParsePartial(message.get(), f.wire));
    EXPECT_TRUE(f.holds_sample(*message));
    EXPECT_EQ(c.unknown_fields(*message), "");
    EXPECT_EQ(message->ComputeByteSize(), f.wire.size());
    EXPECT_EQ(message->SerializeAsString(), f.wire);
    // Also needed for the packed step below: parsing merges, so a repeated field would otherwise
    // hold its samples twice.
    message->Clear();
    EXPECT_TRUE(f.is_default(*message));
    EXPECT_EQ(message->SerializeAsString(), "");
    if (!f.packed_input.empty()) {
      // Packed input is accepted and written back one value per tag.
      ASSERT_TRUE(ParsePartial(message.get(), f.packed_input));
      EXPECT_TRUE(f.holds_sample(*message));
      EXPECT_EQ(message->SerializeAsString(), f.wire);
    }
  }
}

TEST_P(MessageTableTest, OutOfSetEnumValuesGoToTheUnknownFields) {
  const MessageCase& c = GetParam();
  for (const FieldCase& f : c.fields) {
    for (const std::string& input : f.invalid_enum_inputs) {
      SCOPED_TRACE("field " + std::to_string(f.number) + ", input size " +
                   std::to_string(input.size()));
      auto message = c.make();
      ASSERT_TRUE(ParsePartial(message.get(), input));
      EXPECT_TRUE(f.is_default(*message));
      // The whole input is expected back, so each one may carry nothing but out-of-set values of
      // its field.
      EXPECT_EQ(c.unknown_fields(*message), input);
      EXPECT_EQ(message->SerializeAsString(), input);
    }
  }
}

TEST_P(MessageTableTest, UnknownFieldNumbersAreKeptAfterTheKnownFields) {
  const MessageCase& c = GetParam();
  std::set<int> numbers;
  for (const FieldCase& f : c.fields) numbers.insert(f.number);
  // Finds the smallest free number: with fields 1, 2 and 4 it stops at 3.
  int unused = 1;
  while (numbers.count(unused) != 0) ++unused;
  // A varint field with the value 5.
  std::string unknown;
  // Writes the tag as a varint. Number 3 gives 24, the single byte 0x18; number 16 gives 128,
  // written as 0x80 0x01.
  for (uint32_t tag = static_cast<uint32_t>(unused) << 3; ; tag >>= 7) {
    if (tag < 0x80) {
      unknown += static_cast<char>(tag);
      break;
    }
    unknown += static_cast<char>((tag & 0x7f) | 0x80);
  }
  unknown += '\x05';
  std::string known = c.fields.empty() ? "" : c.fields.back().wire;
  auto message = c.make();
  // The unknown field goes in first, so the order expected below shows that writing moves it
  // behind the known one.
  ASSERT_TRUE(ParsePartial(message.get(), unknown + known));
  EXPECT_EQ(c.unknown_fields(*message), unknown);
  EXPECT_EQ(message->SerializeAsString(), known + unknown);
  if (!c.fields.empty()) {
    EXPECT_TRUE(c.fields.back().holds_sample(*message));
  }
}

INSTANTIATE_TEST_SUITE_P(AllMessages, MessageTableTest, ::testing::ValuesIn(AllMessageCases()),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                           std::string name;
                           // gtest allows only letters, digits and underscores in test names, so
                           // dots are replaced; the results must also stay unique.
                           for (char ch : info.param.type_name) name += ch == '.' ? '_' : ch;
                           return name;
                         });

// Notices cases dropped from the generated list, which the tests above would simply not run.
TEST(MessageTableCoverageTest, EveryTableMessageHasACase) {
  // The schema tables list 75 messages.
  EXPECT_EQ(AllMessageCases().size(), 75u);
}

}  // namespace
}  // namespace routing_proto_testing
