/*
 * Covers repeated fields from two sides: the bytes they write and read, packed and unpacked, and
 * how their containers grow, merge and reuse storage. The wire tests compare with bytes composed
 * independently of the serializer, then parse them back. The container tests compare addresses and
 * capacities, because reuse and exact reservation do not show in the values. Each test starts from
 * new messages.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bytes_util.h"
#include "gtest/gtest.h"
#include "repeated.sx.h"
#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace {

using schemac_test::PackedFixed;
using schemac_test::Repeated;
using schemac_testing::Bytes;
using schemac_testing::Hex;

TEST(RepeatedTest, UnpackedAndPackedGoldenBytes) {
  Repeated m;
  m.add_ints(1);
  m.add_ints(-1);
  m.add_packed_ints(3);
  m.add_packed_ints(270);
  m.add_fixeds(7);
  m.add_packed_doubles(1.0);
  m.add_names("a");
  m.add_names("");
  m.add_items()->set_id(5);
  m.add_packed_floats(1.0f);
  m.add_packed_floats(-2.0f);
  m.add_zigzags(-1);
  m.add_flags(true);
  // The unpacked -1 is sign-extended to 64 bits and takes ten varint bytes. The packed field has
  // one tag and a length of 3 for two elements: 0x03, then 270 as 0x8e 0x02 (14 + 2 * 128). An
  // empty name still writes its tag and a zero length, or the element would be lost. The zigzag
  // form of -1 is 1.
  const std::string expected =
      Bytes({0x08, 0x01, 0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01,
             0x12, 0x03, 0x03, 0x8e, 0x02,
             0x1d, 0x07, 0x00, 0x00, 0x00,
             0x22, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f,
             0x2a, 0x01, 'a', 0x2a, 0x00,
             0x32, 0x02, 0x08, 0x05,
             0x3a, 0x08, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0xc0,
             0x40, 0x01,
             0x48, 0x01});
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(expected));
  Repeated parsed;
  ASSERT_TRUE(parsed.ParseFromString(expected));
  EXPECT_EQ(Hex(parsed.SerializeAsString()), Hex(expected));
  EXPECT_EQ(parsed.ints(1), -1);
  EXPECT_EQ(parsed.packed_ints(1), 270);
  EXPECT_EQ(parsed.items(0).id(), 5);
}

TEST(RepeatedTest, EmptyPackedFieldWritesNothing) {
  Repeated m;
  // Asking for the mutable container adds no element, so neither a tag nor a zero length may be
  // written.
  m.mutable_packed_ints();
  EXPECT_EQ(m.SerializeAsString(), "");
}

TEST(RepeatedTest, BothFormsAreAcceptedAndAppendInInputOrder) {
  // ints (declared unpacked) given packed, then unpacked; packed_ints given
  // unpacked; fixeds given packed.
  const std::string input = Bytes({0x0a, 0x02, 0x01, 0x02, 0x08, 0x03, 0x10, 0x04, 0x12, 0x01, 0x05,
                                   0x1a, 0x08, 1, 0, 0, 0, 2, 0, 0, 0});
  Repeated m;
  // The wire type in each tag selects the form: 0x0a is field 1 with a length, 0x08 field 1 as a
  // single varint. So ints gets 1 and 2, then 3.
  ASSERT_TRUE(m.ParseFromString(input));
  ASSERT_EQ(m.ints_size(), 3);
  EXPECT_EQ(m.ints(0), 1);
  EXPECT_EQ(m.ints(2), 3);
  ASSERT_EQ(m.packed_ints_size(), 2);
  EXPECT_EQ(m.packed_ints(0), 4);
  EXPECT_EQ(m.packed_ints(1), 5);
  ASSERT_EQ(m.fixeds_size(), 2);
  EXPECT_EQ(m.fixeds(1), 2u);
  // Written back in the declared forms.
  EXPECT_EQ(Hex(m.SerializeAsString()),
            Hex(Bytes({0x08, 0x01, 0x08, 0x02, 0x08, 0x03, 0x12, 0x02, 0x04, 0x05, 0x1d, 1, 0, 0, 0,
                       0x1d, 2, 0, 0, 0})));
}

TEST(RepeatedTest, PackedFixedLengthMustBeAMultipleOfTheElementSize) {
  Repeated m;
  // Three bytes cannot hold whole 4-byte floats. The next input declares 8 bytes, a valid
  // multiple, but supplies only 4.
  EXPECT_FALSE(m.ParseFromString(Bytes({0x3a, 0x03, 0x00, 0x00, 0x80})));
  EXPECT_FALSE(m.ParseFromString(Bytes({0x3a, 0x08, 0x00, 0x00, 0x80, 0x3f})));  // cut short
  EXPECT_FALSE(m.ParseFromString(Bytes({0x12, 0x02, 0x01})));                    // varints cut short
}

TEST(RepeatedTest, ParsingTwiceAppendsTwice) {
  const std::string bytes = Bytes({0x08, 0x01, 0x2a, 0x01, 'x'});
  Repeated m;
  ASSERT_TRUE(m.ParseFromString(bytes));
  zentrik::serix::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                              static_cast<int>(bytes.size()));
  // Merging from a stream keeps the elements already there, so one int and one name become two of
  // each.
  ASSERT_TRUE(m.MergeFromCodedStream(&input));
  EXPECT_EQ(m.ints_size(), 2);
  EXPECT_EQ(m.names_size(), 2);
}

TEST(RepeatedTest, ScalarGrowthAndExactReserveOnMerge) {
  Repeated m;
  for (int i = 0; i < 4; ++i) m.add_ints(i);
  // The capacity doubles when the array is full: the fifth element takes it from 4 to 8.
  EXPECT_EQ(m.ints().Capacity(), 4);
  m.add_ints(4);
  EXPECT_EQ(m.ints().Capacity(), 8);

  Repeated ten;
  for (int i = 0; i < 10; ++i) ten.add_packed_ints(i);
  Repeated target;
  target.MergeFrom(ten);
  // A merge knows the final size in advance and reserves just that. Adding the ten one by one
  // would double past it to 16.
  EXPECT_EQ(target.packed_ints().Capacity(), 10);
  EXPECT_EQ(target.packed_ints(9), 9);
}

TEST(RepeatedTest, ClearedElementsAreReused) {
  Repeated m;
  for (int i = 0; i < 3; ++i) m.add_names("n");
  // The addresses are recorded before Clear, while the elements can still be reached by index.
  std::vector<const std::string*> before;
  for (int i = 0; i < 3; ++i) before.push_back(&m.names(i));
  m.Clear();
  EXPECT_EQ(m.names_size(), 0);
  // The size is 0 but the three string objects remain as spares, which add_names() hands out
  // again, emptied and in the same order.
  EXPECT_EQ(m.names().AllocatedSize(), 3);
  for (int i = 0; i < 3; ++i) {
    std::string* s = m.add_names();
    EXPECT_EQ(s, before[i]);
    EXPECT_TRUE(s->empty());
  }
  m.add_items()->set_id(1);
  const schemac_test::Item* item = &m.items(0);
  m.clear_items();
  EXPECT_EQ(m.add_items(), item);
  EXPECT_FALSE(item->has_id());
}

TEST(RepeatedTest, MergeReusesSparesAndCopiesElements) {
  Repeated from;
  from.add_names("x");
  from.add_names("y");
  from.add_items()->set_id(7);
  Repeated to;
  to.add_names("old");
  // This leaves one spare string that once held "old"; the merge must overwrite it, not append to
  // it.
  to.clear_names();
  to.MergeFrom(from);
  ASSERT_EQ(to.names_size(), 2);
  EXPECT_EQ(to.names(0), "x");
  EXPECT_EQ(to.names(1), "y");
  EXPECT_EQ(to.items(0).id(), 7);
  // Merging a message into itself doubles its lists: the names become x, y, x, y. The source size
  // has to be fixed before appending, since it grows along with the target.
  to.MergeFrom(to);
  EXPECT_EQ(to.names_size(), 4);
  EXPECT_EQ(to.names(3), "y");
  EXPECT_EQ(to.items_size(), 2);
}

TEST(RepeatedTest, CloseGapAndDeleteSubrange) {
  Repeated m;
  for (const char* s : {"a", "b", "c", "d"}) m.add_names(s);
  // The arguments are a start and a count, not an end: "b" and "c" go, and "d" moves down to index
  // 1.
  m.mutable_names()->DeleteSubrange(1, 2);
  ASSERT_EQ(m.names_size(), 2);
  EXPECT_EQ(m.names(0), "a");
  EXPECT_EQ(m.names(1), "d");
}

TEST(RepeatedTest, PackedFixedWidthGoldenBytes) {
  PackedFixed m;
  m.add_fixed32s(0x01020304u);
  m.add_fixed64s(0x0102030405060708ull);
  m.add_sfixed32s(-2);
  m.add_sfixed64s(-3);
  m.add_floats(-2.0f);
  m.add_doubles(1.0);
  // Each array holds one element, so the length byte is the element's width, 4 or 8. Values are
  // least significant byte first: -2 becomes fe ff ff ff.
  const std::string expected =
      Bytes({0x0a, 0x04, 0x04, 0x03, 0x02, 0x01,
             0x12, 0x08, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
             0x1a, 0x04, 0xfe, 0xff, 0xff, 0xff,
             0x22, 0x08, 0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
             0x2a, 0x04, 0x00, 0x00, 0x00, 0xc0,
             0x32, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f});
  EXPECT_EQ(Hex(m.SerializeAsString()), Hex(expected));
}

// Least significant byte first, composed from the value's bits whatever the
// host's byte order.
template <typename T>
void AppendLittleEndian(T value, std::string* out) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i) out->push_back(static_cast<char>(bits >> (8 * i)));
}

// Long arrays (longer than any internal block), written whole and through a
// stream that hands out 7-byte buffers, so that one array spans many buffers.
TEST(RepeatedTest, LongPackedFixedWidthArraysMatchTheirLittleEndianBytes) {
  constexpr int kCount = 1000;
  PackedFixed m;
  std::string fixed32s, fixed64s, sfixed32s, sfixed64s, floats, doubles;
  for (int i = 0; i < kCount; ++i) {
    // Unsigned multiplication wraps without undefined behaviour and gives values that use the high
    // bytes too.
    const uint32_t u = 0x9e3779b9u * static_cast<uint32_t>(i + 1);
    const uint64_t w = 0x9e3779b97f4a7c15ull * static_cast<uint64_t>(i + 1);
    m.add_fixed32s(u);
    AppendLittleEndian(u, &fixed32s);
    m.add_fixed64s(w);
    AppendLittleEndian(w, &fixed64s);
    // The shift clears the top bit, so the value fits the signed type and its negation cannot
    // overflow.
    m.add_sfixed32s(-static_cast<int32_t>(u >> 1));
    AppendLittleEndian(-static_cast<int32_t>(u >> 1), &sfixed32s);
    m.add_sfixed64s(-static_cast<int64_t>(w >> 1));
    AppendLittleEndian(-static_cast<int64_t>(w >> 1), &sfixed64s);
    m.add_floats(static_cast<float>(i) * -0.75f);
    AppendLittleEndian(static_cast<float>(i) * -0.75f, &floats);
    m.add_doubles(static_cast<double>(i) / 3.0);
    AppendLittleEndian(static_cast<double>(i) / 3.0, &doubles);
  }
  std::string expected;
  int number = 1;
  for (const std::string* data : {&fixed32s, &fixed64s, &sfixed32s, &sfixed64s, &floats, &doubles}) {
    // The fields are numbered 1 to 6 in the order of this list, and wire type 2 marks
    // length-delimited data: the tags run from 0x0a to 0x32.
    expected.push_back(static_cast<char>(number++ << 3 | 2));
    uint32_t length = static_cast<uint32_t>(data->size());
    // Varint encoding puts seven bits in each byte, low bits first, with the top bit set while
    // more follow. The 4000 bytes of fixed32s give 0xa0 0x1f; the cast to char discards the higher
    // bits.
    while (length >= 0x80) {
      expected.push_back(static_cast<char>(length | 0x80));
      length >>= 7;
    }
    expected.push_back(static_cast<char>(length));
    expected += *data;
  }
  EXPECT_EQ(m.ComputeByteSize(), expected.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 36018 bytes.
  EXPECT_TRUE(m.SerializeAsString() == expected);

  std::string streamed(expected.size(), '\0');
  {
    // Seven is no multiple of 4 or 8, so elements straddle buffer ends, and an 8-byte element
    // never fits in one buffer.
    zentrik::serix::io::ArrayOutputStream array(&streamed[0], static_cast<int>(streamed.size()), 7);
    zentrik::serix::io::CodedOutputStream coded(&array);
    ASSERT_TRUE(m.SerializeToCodedStream(&coded));
  }
  EXPECT_TRUE(streamed == expected);

  PackedFixed parsed;
  ASSERT_TRUE(parsed.ParseFromString(expected));
  ASSERT_EQ(parsed.doubles_size(), kCount);
  EXPECT_EQ(parsed.sfixed64s(kCount - 1), m.sfixed64s(kCount - 1));
  // Exact comparison is right for the floats, as their bits travel unchanged.
  EXPECT_EQ(parsed.floats(kCount - 1), m.floats(kCount - 1));
}

}  // namespace
