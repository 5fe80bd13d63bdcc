/*
 * Checks the coders through their factories, comparing exact bytes and status codes. A test builds
 * a format with one of the helpers or by hand, makes an encoder, a decoder or both from it, and
 * drives them on short literal inputs. One output string usually collects several values, and one
 * view then carries the decoder through them, so a coder that wrote or consumed a wrong number of
 * bytes would spoil the values after it. Refusals are tested as closely as successes, mostly at
 * the first value past a limit. The tests share no state.
 */
#include "offline/search/transcode/transcode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace carmo_vzd_offline {
namespace search {
namespace transcode {
namespace {

// Both arguments are signed and passed on unchecked, so that a test can ask for impossible formats
// such as a width of -1.
IntFormat Fixed(int num_bytes, int64_t offset) {
  IntFormat f;
  f.mutable_fixed_int()->set_num_bytes(num_bytes);
  f.mutable_fixed_int()->set_offset(offset);
  return f;
}

// Each pair is a bit count and an offset, kept in the given order; the order matters because the
// first element takes the lowest bits.
FixedVectorIntFormat Packing(const std::vector<std::pair<int, int64_t>>& elements) {
  FixedVectorIntFormat f;
  for (const auto& e : elements) {
    FixedVectorIntFormat_BitPacking_Value* v = f.mutable_bit_packing()->add_values();
    v->set_num_bits(e.first);
    v->set_offset(e.second);
  }
  return f;
}

// The dictionary "a", "b" indexed by one byte, with a prefix-length literal
// coding when asked.
StringFormat AbDictionary(bool with_literal) {
  // The two entries have indexes 0 and 1, so index 2, the number of entries, is the escape that
  // announces a literal.
  StringFormat f;
  StringFormat_Dictionary* d = f.mutable_dictionary();
  *d->mutable_index_format() = Fixed(1, 0);
  d->add_values("a");
  d->add_values("b");
  // Merely calling the mutable accessor would make the escape format present, so the call itself
  // is conditional. A literal "c" is then coded as 02 01 63: escape, length, byte.
  if (with_literal) *d->mutable_escape_format()->mutable_prefix_length()->mutable_length_format() = Fixed(1, 0);
  return f;
}

TEST(FixedIntTest, WidthZeroEncodesNothingAndDecodesToItsOffset) {
  auto encoder = MakeIntEncoder32(Fixed(0, 7));
  auto decoder = MakeIntDecoder32(Fixed(0, 7));
  // The assertion ends the test on a bad factory result, so value() below is reached only when
  // both hold a coder.
  ASSERT_TRUE(encoder.ok() && decoder.ok());
  std::string out = "x";
  ASSERT_TRUE(encoder.value()->Encode(7, &out).ok());
  EXPECT_EQ(out, "x");
  // In no bytes the only value that can be coded is the offset itself, so its neighbours on both
  // sides are refused.
  EXPECT_EQ(encoder.value()->Encode(8, &out).code(), 2);
  EXPECT_EQ(encoder.value()->Encode(6, &out).code(), 2);
  std::string_view in("ab");
  uint32_t v = 0;
  ASSERT_TRUE(decoder.value()->Decode(&in, &v).ok());
  EXPECT_EQ(v, 7u);
  // The input keeps both its bytes: the value came from the format alone.
  EXPECT_EQ(in.size(), 2u);
}

TEST(FixedIntTest, OffsetOverflowIsRefusedAtTheTopOfTheRange) {
  auto decoder = MakeIntDecoder32(Fixed(4, 10));
  ASSERT_TRUE(decoder.ok());
  uint32_t v = 0;
  // The stored number 0xFFFFFFF5 plus the offset 10 is 0xFFFFFFFF, the largest 32-bit result. One
  // more in the low byte makes the sum 2^32, which must be refused and not wrap to 0.
  std::string_view top("\xF5\xFF\xFF\xFF", 4);  // 2^32 - 11
  ASSERT_TRUE(decoder.value()->Decode(&top, &v).ok());
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_TRUE(top.empty());
  std::string_view above("\xF6\xFF\xFF\xFF", 4);
  EXPECT_EQ(decoder.value()->Decode(&above, &v).code(), 2);
  std::string_view cut("\x01\x02\x03", 3);
  EXPECT_EQ(decoder.value()->Decode(&cut, &v).code(), 2);
  // Skip needs the whole width as well: three bytes cannot hold a four-byte integer even when its
  // value is not wanted.
  EXPECT_EQ(decoder.value()->Skip(&cut).code(), 2);
}

TEST(FixedIntTest, EncodesLittleEndianAboveTheOffsetWithinTheWidth) {
  auto encoder = MakeIntEncoder64(Fixed(3, 100));
  ASSERT_TRUE(encoder.ok());
  std::string out;
  // The offset is subtracted first, which leaves 0x030201, and the lowest byte is written first.
  ASSERT_TRUE(encoder.value()->Encode(100 + 0x030201, &out).ok());
  EXPECT_EQ(out, std::string("\x01\x02\x03", 3));
  // Less the offset this is 2^24, one more than three bytes hold; 99 would be -1. Neither refusal
  // may append anything, which the size of 3 below confirms.
  EXPECT_EQ(encoder.value()->Encode(100 + 0x1000000, &out).code(), 2);
  EXPECT_EQ(encoder.value()->Encode(99, &out).code(), 2);
  EXPECT_EQ(out.size(), 3u);
  // The full width is a case of its own: a limit computed by shifting a 64-bit one left by 64 bits
  // would be undefined in C++.
  auto full = MakeIntEncoder64(Fixed(8, 0));
  ASSERT_TRUE(full.ok());
  out.clear();
  ASSERT_TRUE(full.value()->Encode(~uint64_t{0}, &out).ok());
  EXPECT_EQ(out, std::string(8, '\xFF'));
}

TEST(FactoryTest, RefusesBadFormats) {
  IntFormat unset;
  EXPECT_EQ(MakeIntDecoder32(unset).status().code(), 2);
  EXPECT_EQ(MakeIntEncoder64(unset).status().code(), 2);
  EXPECT_EQ(MakeIntDecoder32(Fixed(5, 0)).status().code(), 2);
  EXPECT_EQ(MakeIntDecoder32(Fixed(-1, 0)).status().code(), 2);
  EXPECT_EQ(MakeIntDecoder32(Fixed(4, -1)).status().code(), 2);
  EXPECT_EQ(MakeIntEncoder32(Fixed(4, int64_t{1} << 32)).status().code(), 2);
  // The 64-bit decoder accepts the offset -1 that the 32-bit one refuses above.
  EXPECT_TRUE(MakeIntDecoder64(Fixed(8, -1)).ok());
  EXPECT_EQ(MakeIntDecoder64(Fixed(9, 0)).status().code(), 2);
  IntFormat dict_without_index;
  dict_without_index.mutable_dictionary()->add_values(1);
  EXPECT_EQ(MakeIntDecoder32(dict_without_index).status().code(), 2);
  IntFormat big_value;
  *big_value.mutable_dictionary()->mutable_index_format() = Fixed(1, 0);
  // 2^32 is one above the 32-bit range, so the same dictionary fails for a 32-bit coder and works
  // for a 64-bit one.
  big_value.mutable_dictionary()->add_values(int64_t{1} << 32);
  EXPECT_EQ(MakeIntEncoder32(big_value).status().code(), 2);
  EXPECT_TRUE(MakeIntEncoder64(big_value).ok());
  StringFormat no_string;
  EXPECT_EQ(MakeStringDecoder(no_string).status().code(), 2);
  // A dictionary without an escape coding is a good format; it fails only once a literal turns up.
  EXPECT_EQ(MakeStringEncoder(AbDictionary(false)).ok(), true);
  StringFormat no_length;
  // This selects the prefix-length coding but leaves its length format unset, which the factory
  // must notice.
  no_length.mutable_prefix_length();
  EXPECT_EQ(MakeStringEncoder(no_length).status().code(), 2);
  EXPECT_EQ(MakeFixedVectorIntDecoder(FixedVectorIntFormat()).status().code(), 2);
  // An element decodes into a uint32_t, so 33 bits are too many.
  EXPECT_EQ(MakeFixedVectorIntEncoder(Packing({{33, 0}})).status().code(), 2);
  EXPECT_EQ(MakeFixedVectorIntDecoder(Packing({{8, -1}})).status().code(), 2);
}

TEST(DictionaryIntTest, IndexesEscapesAndLastPositionOfRepeats) {
  IntFormat f;
  IntFormat_Dictionary* d = f.mutable_dictionary();
  *d->mutable_index_format() = Fixed(1, 0);
  *d->mutable_escape_format() = Fixed(2, 0);
  d->add_values(40);
  d->add_values(50);
  d->add_values(40);
  auto encoder = MakeIntEncoder64(f);
  auto decoder = MakeIntDecoder64(f);
  ASSERT_TRUE(encoder.ok() && decoder.ok());
  std::string out;
  ASSERT_TRUE(encoder.value()->Encode(40, &out).ok());
  ASSERT_TRUE(encoder.value()->Encode(50, &out).ok());
  ASSERT_TRUE(encoder.value()->Encode(0x0102, &out).ok());
  // 40 at its last position; the escape is the number of entries, 3.
  EXPECT_EQ(out, std::string("\x02\x01\x03\x02\x01", 5));
  std::string_view in(out);
  std::vector<uint64_t> values(3);
  // The view moves on by 1, 1 and 3 bytes; the third value is the escape followed by its two-byte
  // literal, low byte first.
  for (uint64_t& v : values) ASSERT_TRUE(decoder.value()->Decode(&in, &v).ok());
  EXPECT_EQ(values, (std::vector<uint64_t>{40, 50, 0x0102}));
  std::string_view skipped(out);
  // Skip has to pass over the literal after an escape too, or two bytes would be left at the end.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(decoder.value()->Skip(&skipped).ok());
  EXPECT_TRUE(skipped.empty());
  // Index 3 is the escape, so 4 is the first index that means nothing.
  std::string_view beyond("\x04", 1);
  uint64_t v = 0;
  EXPECT_EQ(decoder.value()->Decode(&beyond, &v).code(), 2);
}

TEST(DictionaryStringTest, EntryAndLiteralWithAnEscapeCoding) {
  auto encoder = MakeStringEncoder(AbDictionary(true));
  auto decoder = MakeStringDecoder(AbDictionary(true));
  ASSERT_TRUE(encoder.ok() && decoder.ok());
  std::string out;
  ASSERT_TRUE(encoder.value()->Encode("b", &out).ok());
  ASSERT_TRUE(encoder.value()->Encode("c", &out).ok());
  // The literal is split because a hex escape takes as many hex digits as follow: joined to the c,
  // it would be the single byte 0x1C.
  EXPECT_EQ(out, std::string("\x01\x02\x01" "c", 4));
  std::string_view in(out);
  std::string decoded;
  ASSERT_TRUE(decoder.value()->Decode(&in, &decoded).ok());
  ASSERT_TRUE(decoder.value()->Decode(&in, &decoded).ok());
  // Decode appends, so the two results stand one after the other.
  EXPECT_EQ(decoded, "bc");
  EXPECT_TRUE(in.empty());
}

TEST(DictionaryStringTest, WithoutAnEscapeCodingBothWaysFail) {
  auto encoder = MakeStringEncoder(AbDictionary(false));
  auto decoder = MakeStringDecoder(AbDictionary(false));
  ASSERT_TRUE(encoder.ok() && decoder.ok());
  std::string out;
  EXPECT_EQ(encoder.value()->Encode("c", &out).code(), 2);
  // The empty string gets no special treatment: it is not an entry, so it would need the escape
  // like any other literal.
  EXPECT_EQ(encoder.value()->Encode("", &out).code(), 2);
  std::string_view escape("\x02", 1);
  std::string decoded;
  EXPECT_EQ(decoder.value()->Decode(&escape, &decoded).code(), 2);
  // A fresh view gives Skip the whole input, whatever the failed Decode consumed.
  std::string_view skip_escape("\x02", 1);
  EXPECT_EQ(decoder.value()->Skip(&skip_escape).code(), 2);
}

TEST(PrefixLengthTest, LengthBeyondTheInputIsRefused) {
  StringFormat f;
  *f.mutable_prefix_length()->mutable_length_format() = Fixed(4, 0);
  auto decoder = MakeStringDecoder(f);
  auto encoder = MakeStringEncoder(f);
  ASSERT_TRUE(decoder.ok() && encoder.ok());
  std::string out;
  ASSERT_TRUE(encoder.value()->Encode("xyz", &out).ok());
  // The explicit size is needed because the length bytes contain zeros, at which a plain C string
  // would end.
  EXPECT_EQ(out, std::string("\x03\0\0\0xyz", 7));
  std::string_view in(out);
  std::string decoded = "<";
  ASSERT_TRUE(decoder.value()->Decode(&in, &decoded).ok());
  EXPECT_EQ(decoded, "<xyz");
  // Two rules speak against this length: only 2 bytes follow it, and it exceeds
  // kMaxDecodedStringBytes.
  std::string_view huge("\xFF\xFF\xFF\xFF" "ab", 6);  // a crafted 4 GiB length
  EXPECT_EQ(decoder.value()->Decode(&huge, &decoded).code(), 2);
  // Here the length 3 is well within the decoding limit, so only the missing third byte can cause
  // the refusal.
  std::string_view skip_short("\x03\0\0\0xy", 6);
  EXPECT_EQ(decoder.value()->Skip(&skip_short).code(), 2);
}

TEST(BitPackingTest, PacksLowBitsFirst) {
  auto encoder = MakeFixedVectorIntEncoder(Packing({{3, 0}, {5, 0}, {8, 0}}));
  auto decoder = MakeFixedVectorIntDecoder(Packing({{3, 0}, {5, 0}, {8, 0}}));
  ASSERT_TRUE(encoder.ok() && decoder.ok());
  std::string out = "h";
  auto position = encoder.value()->Reserve(&out);
  ASSERT_TRUE(position.ok());
  EXPECT_EQ(position.value(), 1);
  EXPECT_EQ(out, std::string("h\0\0", 3));
  // The first byte is 5 + (17 << 3) = 141, or 0x8D, and the second is 255. Position 1 is the one
  // Reserve returned, just after the "h".
  ASSERT_TRUE(encoder.value()->Write({5, 17, 255}, 1, &out).ok());
  EXPECT_EQ(out, "h\x8D\xFF");
  std::string_view in(out.data() + 1, 2);
  // The 99 lies past the three elements and shows that Decode leaves spare capacity alone.
  uint32_t values[4] = {0, 0, 0, 99};
  ASSERT_TRUE(decoder.value()->Decode(&in, values, 4).ok());
  EXPECT_EQ(values[0], 5u);
  EXPECT_EQ(values[1], 17u);
  EXPECT_EQ(values[2], 255u);
  EXPECT_EQ(values[3], 99u);
  EXPECT_TRUE(in.empty());
  std::string_view again(out.data() + 1, 2);
  EXPECT_EQ(decoder.value()->Decode(&again, values, 2).code(), 2);
  std::string_view cut(out.data() + 1, 1);
  EXPECT_EQ(decoder.value()->Decode(&cut, values, 4).code(), 2);
}

TEST(BitPackingTest, FullWidthElementsAndOffsets) {
  // The second element takes no bits, so the vector is still 4 bytes and the element is its
  // offset, 9.
  auto plain = MakeFixedVectorIntDecoder(Packing({{32, 0}, {0, 9}}));
  auto offset = MakeFixedVectorIntDecoder(Packing({{32, 1}}));
  ASSERT_TRUE(plain.ok() && offset.ok());
  uint32_t values[2] = {};
  std::string_view in("\xFF\xFF\xFF\xFF", 4);
  ASSERT_TRUE(plain.value()->Decode(&in, values, 2).ok());
  EXPECT_EQ(values[0], 0xFFFFFFFFu);
  EXPECT_EQ(values[1], 9u);
  std::string_view top("\xFF\xFF\xFF\xFF", 4);
  // 0xFFFFFFFF + 1 does not fit in 32 bits; 0xFFFFFFFE + 1 below just does.
  EXPECT_EQ(offset.value()->Decode(&top, values, 2).code(), 2);
  std::string_view below("\xFE\xFF\xFF\xFF", 4);
  ASSERT_TRUE(offset.value()->Decode(&below, values, 2).ok());
  EXPECT_EQ(values[0], 0xFFFFFFFFu);
}

TEST(BitPackingTest, WriteRefusalsLeaveTheOutputUnchanged) {
  // One vector is a single byte. The first element may be 2 to 9 (3 bits above the offset 2), the
  // second 0 to 31.
  auto encoder = MakeFixedVectorIntEncoder(Packing({{3, 2}, {5, 0}}));
  ASSERT_TRUE(encoder.ok());
  const std::string before("\x11\x22", 2);
  struct Case {
    std::vector<uint32_t> values;
    int64_t position;
  } cases[] = {
      {{2, 0}, 2},      // room past the end
      {{2, 0}, -1},     // negative position
      {{2}, 0},         // too few values
      {{2, 0, 0}, 0},   // too many values
      {{1, 0}, 0},      // below the offset
      {{10, 0}, 0},     // above the element's bits
      {{2, 32}, 0},
  };
  for (const Case& c : cases) {
    std::string out = before;
    EXPECT_EQ(encoder.value()->Write(c.values, c.position, &out).code(), 2) << c.position;
    // In the last case the first element is valid and the second is not. A coder that wrote
    // elements as it checked them would already have cleared the low bits, turning 0x11 into 0x10.
    EXPECT_EQ(out, before);
  }
  std::string out = before;
  // Both elements are at their largest: 9 - 2 = 7 and 31 << 3 = 248 fill the byte to 0xFF, and the
  // byte before it stays.
  ASSERT_TRUE(encoder.value()->Write({9, 31}, 1, &out).ok());
  EXPECT_EQ(out, std::string("\x11\xFF", 2));
}

}  // namespace
}  // namespace transcode
}  // namespace search
}  // namespace carmo_vzd_offline
