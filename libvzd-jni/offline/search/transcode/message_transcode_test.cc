#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offline/search/transcode/transcode.h"

namespace carmo_vzd_offline {
namespace search {
namespace transcode {
namespace {

IntFormat Fixed(int num_bytes) {
  IntFormat f;
  f.mutable_fixed_int()->set_num_bytes(num_bytes);
  return f;
}

StringFormat PrefixLength() {
  StringFormat f;
  *f.mutable_prefix_length()->mutable_length_format() = Fixed(1);
  return f;
}

// Counts of 4 bits for field numbers 0 .. highest.
StringFormat_Message Declare(int highest) {
  StringFormat_Message m;
  for (int i = 0; i <= highest; ++i) {
    m.mutable_counts_format()->mutable_bit_packing()->add_values()->set_num_bits(4);
  }
  return m;
}

// Field 1 a varint in 2 bytes, field 2 a string, field 3 a fixed32 in 4 bytes.
StringFormat MessageFormat() {
  StringFormat f;
  StringFormat_Message* m = f.mutable_message();
  *m = Declare(3);
  StringFormat_Message_Field* one = m->add_fields();
  one->set_field_number(1);
  *one->mutable_varint() = Fixed(2);
  StringFormat_Message_Field* two = m->add_fields();
  two->set_field_number(2);
  *two->mutable_length_delimited() = PrefixLength();
  StringFormat_Message_Field* three = m->add_fields();
  three->set_field_number(3);
  *three->mutable_fixed32() = Fixed(4);
  return f;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

void ExpectRoundTrip(const StringFormat& format, const std::string& message, const std::string& coded) {
  auto encoder = MakeStringEncoder(format);
  auto decoder = MakeStringDecoder(format);
  ASSERT_TRUE(encoder.ok() && decoder.ok());
  std::string out;
  ASSERT_TRUE(encoder.value()->Encode(message, &out).ok());
  EXPECT_EQ(out, coded);
  std::string_view in(out);
  std::string decoded;
  ASSERT_TRUE(decoder.value()->Decode(&in, &decoded).ok());
  EXPECT_EQ(decoded, message);
  EXPECT_TRUE(in.empty());
  std::string_view skipped(out);
  ASSERT_TRUE(decoder.value()->Skip(&skipped).ok());
  EXPECT_TRUE(skipped.empty());
}

TEST(MessageTranscodeTest, EmptyMessageIsTheCountVectorAlone) {
  ExpectRoundTrip(MessageFormat(), "", Bytes({0, 0}));
}

TEST(MessageTranscodeTest, RepeatedFieldThenAnotherRoundTrips) {
  // 1: 300, 1: 5, 2: "hi", 3: fixed32 0x04030201.
  std::string message = Bytes({0x08, 0xAC, 0x02, 0x08, 0x05, 0x12, 0x02, 'h', 'i', 0x1D, 1, 2, 3, 4});
  // Counts 0, 2, 1, 1 in 4 bits each, then 300, 5, "hi", the fixed32.
  std::string coded = Bytes({0x20, 0x11, 0x2C, 0x01, 0x05, 0x00, 0x02, 'h', 'i', 1, 2, 3, 4});
  ExpectRoundTrip(MessageFormat(), message, coded);
}

TEST(MessageTranscodeTest, EncodeRefusals) {
  struct Case {
    const char* what;
    std::string message;
  } cases[] = {
      {"2 then 1", Bytes({0x12, 0x00, 0x08, 0x01})},
      {"undeclared 4", Bytes({0x20, 0x01})},
      {"field 0", Bytes({0x00, 0x01})},
      {"varint for fixed32", Bytes({0x18, 0x01})},
      {"string for varint", Bytes({0x0A, 0x00})},
      {"wire type 3", Bytes({0x0B})},
      {"cut tag", Bytes({0x88})},
      {"tag of six bytes", Bytes({0x88, 0x80, 0x80, 0x80, 0x80, 0x00})},
      {"cut varint", Bytes({0x08, 0x80})},
      {"length past the end", Bytes({0x12, 0x03, 'a'})},
      {"cut fixed32", Bytes({0x1D, 1, 2, 3})},
      {"value beyond 2 bytes", Bytes({0x08, 0x80, 0x80, 0x04})},
      {"count beyond 4 bits", Bytes({0x08, 0, 0x08, 0, 0x08, 0, 0x08, 0, 0x08, 0, 0x08, 0, 0x08, 0, 0x08, 0,
                                    0x08, 0, 0x08, 0, 0x08, 0, 0x08, 0, 0x08, 0, 0x08, 0, 0x08, 0, 0x08, 0})},
  };
  auto encoder = MakeStringEncoder(MessageFormat());
  ASSERT_TRUE(encoder.ok());
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(encoder.value()->Encode(c.message, &out).code(), 2) << c.what;
  }
}

TEST(MessageTranscodeTest, FixedValueOfAVarintFieldComesBackAsAVarint) {
  auto encoder = MakeStringEncoder(MessageFormat());
  auto decoder = MakeStringDecoder(MessageFormat());
  ASSERT_TRUE(encoder.ok() && decoder.ok());
  std::string out;
  ASSERT_TRUE(encoder.value()->Encode(Bytes({0x09, 0x2C, 0x01, 0, 0, 0, 0, 0, 0}), &out).ok());
  std::string_view in(out);
  std::string decoded;
  ASSERT_TRUE(decoder.value()->Decode(&in, &decoded).ok());
  EXPECT_EQ(decoded, Bytes({0x08, 0xAC, 0x02}));
}

TEST(MessageTranscodeTest, DecoderSizeFollowsTheHighestFieldNumber) {
  // A count vector of highest + 1 elements is accepted, one more is not:
  // that tells the decoder's count capacity.
  struct Case {
    int highest;
    int size;
  } cases[] = {{-1, 4}, {3, 4}, {4, 8}, {9, 16}, {127, 128}};
  for (const Case& c : cases) {
    for (int elements : {c.size, c.size + 1}) {
      StringFormat f;
      *f.mutable_message() = Declare(elements - 1);
      f.mutable_message()->clear_fields();
      if (c.highest > 0) {
        StringFormat_Message_Field* field = f.mutable_message()->add_fields();
        field->set_field_number(c.highest);
        *field->mutable_varint() = Fixed(1);
      }
      auto decoder = MakeStringDecoder(f);
      ASSERT_TRUE(decoder.ok()) << c.highest;
      std::string coded((elements * 4 + 7) / 8, '\0');
      std::string_view in(coded);
      std::string decoded;
      EXPECT_EQ(decoder.value()->Decode(&in, &decoded).ok(), elements == c.size) << c.highest << " " << elements;
    }
  }
}

TEST(MessageTranscodeTest, ConstructionRefusals) {
  auto with_field = [](int number) {
    StringFormat f = MessageFormat();
    StringFormat_Message_Field* field = f.mutable_message()->add_fields();
    field->set_field_number(number);
    *field->mutable_varint() = Fixed(1);
    return f;
  };
  StringFormat no_coding = MessageFormat();
  no_coding.mutable_message()->add_fields()->set_field_number(4);
  StringFormat no_counts = MessageFormat();
  no_counts.mutable_message()->clear_counts_format();
  StringFormat zero;
  *zero.mutable_message() = Declare(1);
  zero.mutable_message()->add_fields()->set_field_number(0);
  *zero.mutable_message()->mutable_fields(0)->mutable_varint() = Fixed(1);
  for (const StringFormat& f : {with_field(3), with_field(2), with_field(128), no_coding, no_counts, zero}) {
    EXPECT_EQ(MakeStringDecoder(f).status().code(), 2);
    EXPECT_EQ(MakeStringEncoder(f).status().code(), 2);
  }
  // The encoder's count vector must have M + 1 elements: refused at Write.
  StringFormat short_counts = with_field(4);
  auto encoder = MakeStringEncoder(short_counts);
  ASSERT_TRUE(encoder.ok());
  std::string out;
  EXPECT_EQ(encoder.value()->Encode(Bytes({0x08, 0x01}), &out).code(), 2);
}

TEST(MessageTranscodeTest, NestedMessageCodings) {
  StringFormat inner = MessageFormat();
  StringFormat outer;
  *outer.mutable_message() = Declare(2);
  StringFormat_Message_Field* field = outer.mutable_message()->add_fields();
  field->set_field_number(2);
  *field->mutable_length_delimited() = inner;
  // 2: {1: 7, 2: "z"}, twice.
  std::string sub = Bytes({0x08, 0x07, 0x12, 0x01, 'z'});
  std::string message = Bytes({0x12, 0x05}) + sub + Bytes({0x12, 0x05}) + sub;
  std::string inner_coded = Bytes({0x10, 0x01, 0x07, 0x00, 0x01, 'z'});
  ExpectRoundTrip(outer, message, Bytes({0x00, 0x02}) + inner_coded + inner_coded);
}

TEST(MessageTranscodeTest, DecodeRefusesCutValuesAndHugeCountsOfEmptyValues) {
  auto decoder = MakeStringDecoder(MessageFormat());
  ASSERT_TRUE(decoder.ok());
  std::string decoded;
  std::string_view cut = "\x10\x00\x2C";  // one varint announced, one of its two bytes
  cut = std::string_view(cut.data(), 3);
  EXPECT_EQ(decoder.value()->Decode(&cut, &decoded).code(), 2);
  StringFormat constant;
  *constant.mutable_message() = Declare(0);
  constant.mutable_message()->mutable_counts_format()->mutable_bit_packing()->add_values()->set_num_bits(32);
  StringFormat_Message_Field* field = constant.mutable_message()->add_fields();
  field->set_field_number(1);
  *field->mutable_varint() = Fixed(0);
  auto constants = MakeStringDecoder(constant);
  ASSERT_TRUE(constants.ok());
  std::string huge = Bytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF});
  std::string_view in(huge.data() + 0, huge.size());
  // Field 0 counted in the low 4 bits, field 1 in the next 32.
  decoded.clear();
  EXPECT_EQ(constants.value()->Decode(&in, &decoded).code(), 2);
  EXPECT_LT(decoded.size(), 4u << 20);
  std::string three = Bytes({0x30, 0x00, 0x00, 0x00, 0x00});
  std::string_view small(three);
  decoded.clear();
  ASSERT_TRUE(constants.value()->Decode(&small, &decoded).ok());
  EXPECT_EQ(decoded, Bytes({0x08, 0x00, 0x08, 0x00, 0x08, 0x00}));
}

}  // namespace
}  // namespace transcode
}  // namespace search
}  // namespace carmo_vzd_offline
