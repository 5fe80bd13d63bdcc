/*
 * Checks the message coding against hand-computed bytes, in both directions, and checks that
 * malformed or oversized input is refused with code 2. Small builders assemble the formats, and
 * the tests pass them to MakeStringEncoder and MakeStringDecoder. ExpectRoundTrip covers input
 * that must survive unchanged; DecodedSize runs Decode and Skip over the same bytes and requires
 * them to agree. Much of the second half uses formats whose counts or values take no input bits,
 * so that a few bytes, or none, can name a huge output and the limit on decoded size is what stops
 * it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "alloc/allocation_probe.h"
#include "offline/search/transcode/transcode.h"

namespace carmo_vzd_offline {
namespace search {
namespace transcode {
namespace {

// With 0 bytes the value takes no input and decodes to 0, which the expansion tests rely on.
IntFormat Fixed(int num_bytes) {
  IntFormat f;
  f.mutable_fixed_int()->set_num_bytes(num_bytes);
  return f;
}

// One length byte and then the raw bytes, so "hi" is coded as 02 68 69.
StringFormat PrefixLength() {
  StringFormat f;
  *f.mutable_prefix_length()->mutable_length_format() = Fixed(1);
  return f;
}

// Counts of 4 bits for field numbers 0 .. highest.
StringFormat_Message Declare(int highest) {
  StringFormat_Message m;
  // The vector is indexed by field number, so it has highest + 1 values, with a slot for number 0
  // although no field may use it. Declare(-1) gives an empty vector. No fields are added here.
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
  // Fields have to be added in ascending number order; the encoder and decoder factories refuse
  // any other.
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

// Comparing with the expected bytes pins the layout itself, not just that it can be reversed. The
// message must have ascending fields, shortest varints and the declared wire types, since the
// decoder writes that form whatever was encoded. Skip has to consume exactly what Decode does.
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

// Four counts of 4 bits fill two bytes, all zero, and no values follow.
TEST(MessageTranscodeTest, EmptyMessageIsTheCountVectorAlone) {
  ExpectRoundTrip(MessageFormat(), "", Bytes({0, 0}));
}

TEST(MessageTranscodeTest, RepeatedFieldThenAnotherRoundTrips) {
  // 1: 300, 1: 5, 2: "hi", 3: fixed32 0x04030201.
  std::string message = Bytes({0x08, 0xAC, 0x02, 0x08, 0x05, 0x12, 0x02, 'h', 'i', 0x1D, 1, 2, 3, 4});
  // Counts 0, 2, 1, 1 in 4 bits each, then 300, 5, "hi", the fixed32.
  std::string coded = Bytes({0x20, 0x11, 0x2C, 0x01, 0x05, 0x00, 0x02, 'h', 'i', 1, 2, 3, 4});
  // Counts are packed from the low bits up: 0 and 2 make 0x20, 1 and 1 make 0x11. The value 300 is
  // 0x012C, so its two bytes are 2C 01.
  ExpectRoundTrip(MessageFormat(), message, coded);
}

// A tag is the field number times 8 plus the wire type: 0x18 is field 3 as a varint, 0x0A field 1
// as a string. The value case encodes 4 << 14 = 65536, the first that two bytes cannot hold. The
// count case has 16 occurrences where 4 bits stop at 15, which shows only when the counts are
// written after all the values.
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
  // One encoder serves every case: Encode zeroes its counts on entry, so what a refused message
  // had counted does not leak into the next.
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(encoder.value()->Encode(c.message, &out).code(), 2) << c.what;
  }
}

// Tag 0x09 is field 1 as a fixed64. The encoder takes it because varint and fixed64 fields share
// the 64-bit value coder, but the coded form keeps no wire type, so the decoder writes the
// declared one: 300 returns as 08 AC 02.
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
  // The capacity is highest + 1 rounded up to a power of two from 4 to 128: highest 4 needs 5
  // counts and gets 8, highest 9 needs 10 and gets 16. No fields at all, highest -1, still gets 4.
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
      // Rounded up to whole bytes, so 5 counts of 4 bits take 3. All counts are zero, so no values
      // need to follow.
      std::string coded((elements * 4 + 7) / 8, '\0');
      std::string_view in(coded);
      std::string decoded;
      // Both decoders could be built; a vector longer than the capacity is refused only when a
      // message is decoded.
      EXPECT_EQ(decoder.value()->Decode(&in, &decoded).ok(), elements == c.size) << c.highest << " " << elements;
    }
  }
}

TEST(MessageTranscodeTest, ConstructionRefusals) {
  // Appends to fields 1 to 3, so 3 is a duplicate, 2 is out of order and 128 is above the highest
  // number allowed.
  auto with_field = [](int number) {
    StringFormat f = MessageFormat();
    StringFormat_Message_Field* field = f.mutable_message()->add_fields();
    field->set_field_number(number);
    *field->mutable_varint() = Fixed(1);
    return f;
  };
  StringFormat no_coding = MessageFormat();
  // A number without any coding has no wire type, and both factories refuse it.
  no_coding.mutable_message()->add_fields()->set_field_number(4);
  StringFormat no_counts = MessageFormat();
  no_counts.mutable_message()->clear_counts_format();
  StringFormat zero;
  *zero.mutable_message() = Declare(1);
  // Numbers must be greater than the previous one, which starts at 0, so 0 itself fails.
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
  // The message is well formed and its value fits; what fails is the final write, with 5 counts
  // for numbers 0 to 4 against a format of 4.
  EXPECT_EQ(encoder.value()->Encode(Bytes({0x08, 0x01}), &out).code(), 2);
}

// An inner message is coded without its length, because its own counts tell where it ends. The
// outer tag and length bytes 12 05 therefore vanish from the coded form and are rebuilt by the
// decoder.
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
  // Inner counts 0, 1, 1, 0 give 10 01, then 7 in two bytes and "z" behind its length. The outer
  // counts 0, 0, 2 take 12 bits, padded to the two bytes 00 02.
  std::string inner_coded = Bytes({0x10, 0x01, 0x07, 0x00, 0x01, 'z'});
  ExpectRoundTrip(outer, message, Bytes({0x00, 0x02}) + inner_coded + inner_coded);
}

TEST(MessageTranscodeTest, DecodeRefusesCutValuesAndHugeCountsOfEmptyValues) {
  auto decoder = MakeStringDecoder(MessageFormat());
  ASSERT_TRUE(decoder.ok());
  std::string decoded;
  std::string_view cut = "\x10\x00\x2C";  // one varint announced, one of its two bytes
  // The literal contains a zero byte, where construction from a char pointer stops, so the length
  // is set by hand.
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
  // The counts take 4 + 32 bits, five bytes. Field 1's count is read as 0xFFFFFFF0, and at two
  // bytes an occurrence that is almost 8 GiB of output.
  std::string huge = Bytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF});
  std::string_view in(huge.data() + 0, huge.size());
  // Field 0 counted in the low 4 bits, field 1 in the next 32.
  decoded.clear();
  EXPECT_EQ(constants.value()->Decode(&in, &decoded).code(), 2);
  EXPECT_LT(decoded.size(), 4u << 20);
  // The low half of 0x30 is field 0's count, the high half makes field 1's count 3. The values
  // take no input, so the five count bytes are the whole message.
  std::string three = Bytes({0x30, 0x00, 0x00, 0x00, 0x00});
  std::string_view small(three);
  decoded.clear();
  ASSERT_TRUE(constants.value()->Decode(&small, &decoded).ok());
  EXPECT_EQ(decoded, Bytes({0x08, 0x00, 0x08, 0x00, 0x08, 0x00}));
}

// A message of field 1 alone, coded by `value`, whose count is `bits` wide
// above `offset`.
StringFormat CountedField(StringFormat_Message_Field value, int bits, uint32_t offset) {
  StringFormat f;
  StringFormat_Message* m = f.mutable_message();
  FixedVectorIntFormat_BitPacking* counts = m->mutable_counts_format()->mutable_bit_packing();
  // Number 0 gets no bits and no offset, so its count is 0 and costs nothing. With `bits` 0 as
  // well, every message holds exactly `offset` occurrences and is coded as no bytes at all.
  counts->add_values();
  counts->add_values()->set_num_bits(bits);
  counts->mutable_values(1)->set_offset(offset);
  value.set_field_number(1);
  *m->add_fields() = value;
  return f;
}

// Each occurrence costs no input and, as field 1, decodes to the two bytes 08 00.
StringFormat_Message_Field Varint0() {
  StringFormat_Message_Field f;
  *f.mutable_varint() = Fixed(0);
  return f;
}

StringFormat_Message_Field Nested(const StringFormat& format) {
  StringFormat_Message_Field f;
  *f.mutable_length_delimited() = format;
  return f;
}

// The index takes no bytes and so picks entry 0, the only one. As field 1, an occurrence decodes
// to a tag, a length and the entry: 2 bytes for "", 5 for "abc".
StringFormat_Message_Field DictionaryOf(const std::string& entry) {
  StringFormat_Message_Field f;
  StringFormat_Dictionary* d = f.mutable_length_delimited()->mutable_dictionary();
  *d->mutable_index_format() = Fixed(0);
  d->add_values(entry);
  return f;
}

// Decode and Skip over the same bytes: both succeed or both fail with code 2.
// Gives the decoded size, or -1 when refused.
int64_t DecodedSize(const StringFormat& format, const std::string& coded, size_t* appended = nullptr) {
  auto decoder = MakeStringDecoder(format);
  EXPECT_TRUE(decoder.ok());
  // Neither a size nor the -1 of a refusal, so a format that cannot be built matches no expected
  // result.
  if (!decoder.ok()) return -2;
  std::string_view in(coded), skipped(coded);
  std::string out;
  common::Status decoded = decoder.value()->Decode(&in, &out);
  common::Status skip = decoder.value()->Skip(&skipped);
  EXPECT_EQ(decoded.code(), skip.code());
  // Set before the refusal returns, so a caller can see how much Decode wrote before it gave up.
  if (appended != nullptr) *appended = out.size();
  if (!decoded.ok()) {
    EXPECT_EQ(decoded.code(), 2);
    return -1;
  }
  // On success both have to stop at the same place in the input.
  EXPECT_EQ(in.size(), skipped.size());
  return static_cast<int64_t>(out.size());
}

// The most two-byte occurrences that fit the bound of 2^20 bytes.
constexpr uint32_t kHalf = kMaxDecodedStringBytes / 2;

TEST(MessageTranscodeTest, AStringDecodesToTheBoundAndNoMore) {
  // Field 1 comes out as "08 00", 2 bytes an occurrence. Counts are 0-bit
  // offsets or 20 bits of input.
  const int64_t bound = kMaxDecodedStringBytes;
  // An inner message of 2^19 - 8 bytes: with its tag and 3-byte length, two
  // fill the bound but for 8 bytes.
  StringFormat inner = CountedField(Varint0(), 0, kHalf / 2 - 4);
  StringFormat inner_from_input = CountedField(Varint0(), 20, 0);
  // FF FF 07 is 2^19 - 1, which offset 1 raises to kHalf and offset 2 pushes past it. In the
  // nested pair, 00 00 04 is 2^18 occurrences, or 2^19 bytes plus 4 of tag and length; FC FF 03 is
  // four fewer, 2^19 - 8 bytes plus 4. Together they make exactly 2^20, and restoring those four
  // goes 8 bytes over.
  struct Case {
    const char* what;
    StringFormat format;
    std::string coded;
    int64_t size;  // -1: refused
  } cases[] = {
      {"exactly the bound", CountedField(Varint0(), 0, kHalf), "", bound},
      {"one occurrence more", CountedField(Varint0(), 0, kHalf + 1), "", -1},
      {"count from the input, at the bound", CountedField(Varint0(), 20, 1), Bytes({0xFF, 0xFF, 0x07}), bound},
      {"count from the input, beyond it", CountedField(Varint0(), 20, 2), Bytes({0xFF, 0xFF, 0x07}), -1},
      {"two inner messages", CountedField(Nested(inner), 0, 2), "", bound - 8},
      {"three inner messages, each within the bound", CountedField(Nested(inner), 0, 3), "", -1},
      // Counts the outer message cannot know: the second inner message is
      // refused by what the first one spent.
      {"inner counts from the input, at the bound", CountedField(Nested(inner_from_input), 0, 2),
       Bytes({0x00, 0x00, 0x04, 0xFC, 0xFF, 0x03}), bound},
      {"inner counts from the input, beyond it", CountedField(Nested(inner_from_input), 0, 2),
       Bytes({0x00, 0x00, 0x04, 0x00, 0x00, 0x04}), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodedSize(c.format, c.coded), c.size) << c.what;
  }
}

TEST(MessageTranscodeTest, ClaimsBeyondTheBoundAreRefusedBeforeExpanding) {
  // Each message's counts claim, for each occurrence, the fewest bytes its
  // coding decodes to: nothing is appended before the refusal.
  StringFormat empty_string = CountedField(DictionaryOf(""), 0, kHalf / 2);
  // An inner message here is 2^18 empty strings of 2 bytes each, 2^19 bytes before its own tag and
  // length, so three pass the bound on their counts alone. For "abc" the claim is 209716 times 5,
  // or 1048580 bytes against 1048576.
  struct Case {
    const char* what;
    StringFormat format;
  } cases[] = {
      {"varints", CountedField(Varint0(), 0, kHalf + 1)},
      {"dictionary entries of 3 bytes", CountedField(DictionaryOf("abc"), 0, kMaxDecodedStringBytes / 5 + 1)},
      {"inner messages of a quarter each", CountedField(Nested(empty_string), 0, 3)},
      {"2^20 inner messages", CountedField(Nested(empty_string), 0, 1u << 20)},
      {"2^32 - 1 inner messages", CountedField(Nested(empty_string), 0, 0xFFFFFFFF)},
  };
  for (const Case& c : cases) {
    // Starts at 1 so that the 0 expected below can only come from DecodedSize.
    size_t appended = 1;
    EXPECT_EQ(DecodedSize(c.format, "", &appended), -1) << c.what;
    EXPECT_EQ(appended, 0u) << c.what;
  }
}

TEST(MessageTranscodeTest, EncodersRefuseAValueBeyondTheBound) {
  // The one-byte length is replaced by three bytes, as lengths near 2^20 do not fit in two.
  StringFormat_Message_Field bytes = Nested(PrefixLength());
  *bytes.mutable_length_delimited()->mutable_prefix_length()->mutable_length_format() = Fixed(3);
  StringFormat message = CountedField(bytes, 2, 0);
  StringFormat plain;
  *plain.mutable_prefix_length()->mutable_length_format() = Fixed(3);
  // Field 1 of n bytes, so the message is n + 4 bytes long.
  auto field_of = [](size_t n) {
    // Tag 0x0A, then n as a three-byte varint. For the sizes used, n >> 14 is 63: not zero, so
    // this is the shortest form and the decoder reproduces it, and below 0x80, so it ends the
    // varint.
    std::string m = Bytes({0x0A, static_cast<int>(0x80 | (n & 0x7F)), static_cast<int>(0x80 | ((n >> 7) & 0x7F)),
                           static_cast<int>(n >> 14)});
    return m + std::string(n, 'x');
  };
  struct Case {
    const char* what;
    StringFormat format;
    std::string value;
    bool encodes;
  } cases[] = {
      {"plain, at the bound", plain, std::string(kMaxDecodedStringBytes, 'x'), true},
      {"plain, beyond it", plain, std::string(kMaxDecodedStringBytes + 1, 'x'), false},
      {"message, at the bound", message, field_of(kMaxDecodedStringBytes - 4), true},
      {"message, beyond it", message, field_of(kMaxDecodedStringBytes - 3), false},
  };
  // The limit applies to the whole value given to Encode: in the last case the field alone, 3
  // bytes under the bound, would fit, but its 4 bytes of tag and length bring the message to one
  // byte over.
  for (const Case& c : cases) {
    auto encoder = MakeStringEncoder(c.format);
    ASSERT_TRUE(encoder.ok());
    std::string coded;
    common::Status encoded = encoder.value()->Encode(c.value, &coded);
    EXPECT_EQ(encoded.ok(), c.encodes) << c.what;
    if (!encoded.ok()) {
      EXPECT_EQ(encoded.code(), 2) << c.what;
      continue;
    }
    auto decoder = MakeStringDecoder(c.format);
    ASSERT_TRUE(decoder.ok());
    std::string_view in(coded);
    std::string back;
    ASSERT_TRUE(decoder.value()->Decode(&in, &back).ok()) << c.what;
    EXPECT_EQ(back, c.value) << c.what;
  }
}

TEST(MessageTranscodeTest, CountVectorsOfNoBits) {
  // The same counts in every message, from the offsets alone: the fields
  // that occur come out in number order, the others not at all.
  auto format = [](std::vector<uint32_t> offsets) {
    StringFormat f;
    StringFormat_Message* m = f.mutable_message();
    FixedVectorIntFormat_BitPacking* counts = m->mutable_counts_format()->mutable_bit_packing();
    // Only offsets are set, so the vector has no bits and each count equals its offset.
    for (uint32_t o : offsets) counts->add_values()->set_offset(o);
    for (int n = 1; n <= 3; ++n) {
      StringFormat_Message_Field* field = m->add_fields();
      field->set_field_number(n);
      *field->mutable_varint() = Fixed(0);
    }
    return f;
  };
  // Fields 1 to 3 are declared in every case. The 5 given to number 0 yields nothing because just
  // the declared fields are visited. Five counts exceed the capacity of 4, which the highest
  // number 3 gives, even though they take no input.
  struct Case {
    const char* what;
    std::vector<uint32_t> offsets;
    int64_t size;
    std::string decoded;
  } cases[] = {
      {"fields 1 and 3", {0, 2, 0, 1}, 6, Bytes({0x08, 0x00, 0x08, 0x00, 0x18, 0x00})},
      {"an undeclared number's count", {5, 0, 1, 0}, 2, Bytes({0x10, 0x00})},
      {"no counts", {}, 0, ""},
      {"more counts than the decoder's size", {0, 1, 0, 0, 0}, -1, ""},
  };
  for (const Case& c : cases) {
    StringFormat f = format(c.offsets);
    EXPECT_EQ(DecodedSize(f, ""), c.size) << c.what;
    if (c.size < 0) continue;
    auto decoder = MakeStringDecoder(f);
    ASSERT_TRUE(decoder.ok());
    // The byte 07 is there to be left unread; the second pass would show any state carried over
    // from the first.
    for (int again = 0; again < 2; ++again) {  // nothing consumed, nothing kept
      std::string_view in("\x07", 1);
      std::string out;
      ASSERT_TRUE(decoder.value()->Decode(&in, &out).ok()) << c.what;
      EXPECT_EQ(out, c.decoded) << c.what;
      EXPECT_EQ(in.size(), 1u) << c.what;
    }
  }
}

TEST(MessageTranscodeTest, SkipRefusesWhatDecodeRefuses) {
  // One occurrence of field 1 (a 4-bit count), whose value overflows its
  // offset or whose varint comes out of a 2-byte coding.
  auto with_field = [](StringFormat_Message_Field value) {
    // Two 4-bit counts share one byte, so the leading 10 in each case reads as field 1 once.
    StringFormat f;
    *f.mutable_message() = Declare(1);
    value.set_field_number(1);
    *f.mutable_message()->add_fields() = value;
    return f;
  };
  // The offset is added to the value read, and a sum too large for the field's type is refused
  // rather than wrapped.
  auto offset = [](int num_bytes, int64_t offset) {
    IntFormat i = Fixed(num_bytes);
    i.mutable_fixed_int()->set_offset(offset);
    return i;
  };
  StringFormat_Message_Field fixed32, fixed64, varint;
  *fixed32.mutable_fixed32() = offset(4, 10);
  *fixed64.mutable_fixed64() = offset(8, 1);
  *varint.mutable_varint() = offset(2, 0);
  // F5 FF FF FF is 2^32 - 11, and adding 10 lands exactly on the maximum: 5 bytes with the tag. FF
  // FF is 65535, whose varint takes 3 bytes, so two bytes of input come out as 4 with the tag, and
  // Skip must charge the budget for those 4.
  struct Case {
    const char* what;
    StringFormat format;
    std::string coded;
    int64_t size;
  } cases[] = {
      {"fixed32 beyond 2^32 - 1", with_field(fixed32), Bytes({0x10, 0xFF, 0xFF, 0xFF, 0xFF}), -1},
      {"fixed32 at 2^32 - 1", with_field(fixed32), Bytes({0x10, 0xF5, 0xFF, 0xFF, 0xFF}), 5},
      {"fixed64 beyond 2^64 - 1", with_field(fixed64), Bytes({0x10}) + std::string(8, '\xFF'), -1},
      {"varint of 3 bytes", with_field(varint), Bytes({0x10, 0xFF, 0xFF}), 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodedSize(c.format, c.coded), c.size) << c.what;
  }
}

// The fuzzer's expanding seeds: a format whose counts name occurrences of
// empty strings that cost no input, alone and nested. Each is refused at
// once, before it expands, and within a few allocations' memory.
TEST(MessageTranscodeTest, ExpandingSeedsAreRefusedBeforeExpanding) {
  // A seed is a two-byte little-endian size, a serialized format of that size, and then the coded
  // string.
  for (const char* name : {"expand_empty_strings", "expand_nested_twice", "expand_nested_many"}) {
    std::ifstream file(std::string(VZD_TRANSCODE_SEEDS) + "/" + name, std::ios::binary);
    ASSERT_TRUE(file.good()) << name;
    std::string seed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Checked first because the size() - 2 below is unsigned and would wrap for a shorter file.
    ASSERT_GE(seed.size(), 2u) << name;
    const size_t format_size = static_cast<uint8_t>(seed[0]) | (size_t{static_cast<uint8_t>(seed[1])} << 8);
    ASSERT_LE(format_size, seed.size() - 2) << name;
    StringFormat format;
    ASSERT_TRUE(format.ParseFromString(seed.substr(2, format_size))) << name;
    const std::string coded = seed.substr(2 + format_size);
    // Created after the file is read and the format parsed, so that building the decoder and
    // running Decode and Skip are what follows it.
    orv_testing::AllocationProbe probe;
    size_t appended = 1;
    EXPECT_EQ(DecodedSize(format, coded, &appended), -1) << name;
    EXPECT_EQ(appended, 0u) << name;
    // The memory limit of 64 KiB, a sixteenth of the decoded bound, is checked only where the
    // probe is available; the refusal and the empty output are checked regardless.
    if (orv_testing::AllocationProbe::Available()) {
      EXPECT_LT(probe.peak_bytes(), 64 << 10) << name;
    }
  }
}

}  // namespace
}  // namespace transcode
}  // namespace search
}  // namespace carmo_vzd_offline
