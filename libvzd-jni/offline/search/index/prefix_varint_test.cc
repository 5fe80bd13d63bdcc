/*
 * Pins the 32-bit format from both sides: values at the length limits go through writer and
 * reader, and fixed byte strings hold the layout itself.
 */
#include "offline/search/index/prefix_varint.h"

#include <gtest/gtest.h>

namespace carmo_vzd_offline {
namespace search {
namespace {

TEST(PrefixVarintTest, RoundTripUsesTheShortestForm) {
  // The values sit on either side of each limit: a form carries 7, 14, 21, 28 or 32 bits.
  const struct {
    uint32_t value;
    size_t bytes;
  } kCases[] = {{0, 1},         {127, 1},        {128, 2},         {0x3FFF, 2},
                {0x4000, 3},    {0x1FFFFF, 3},   {0x200000, 4},    {0xFFFFFFF, 4},
                {0x10000000, 5}, {0xFFFFFFFF, 5}};
  for (const auto& c : kCases) {
    std::string s;
    PrefixVarint::Append32(&s, c.value);
    EXPECT_EQ(s.size(), c.bytes) << c.value;
    EXPECT_EQ(PrefixVarint::Length32(c.value), static_cast<int>(c.bytes));
    uint32_t v = 0;
    const char* end = PrefixVarint::Parse32(s.data(), s.data() + s.size(), &v);
    ASSERT_EQ(end, s.data() + s.size()) << c.value;
    EXPECT_EQ(v, c.value);
    // Every shorter input is refused.
    for (size_t cut = 0; cut < s.size(); ++cut) {
      EXPECT_EQ(PrefixVarint::Parse32(s.data(), s.data() + cut, &v), nullptr) << c.value;
    }
  }
}

TEST(PrefixVarintTest, AnyFirstByteFromF0ReadsTheFiveByteForm) {
  // The low bits of 0xF3 must not reach the value; only the four bytes behind it count.
  const uint8_t bytes[] = {0xF3, 0x78, 0x56, 0x34, 0x12};
  uint32_t v = 0;
  EXPECT_EQ(PrefixVarint::Parse32(bytes, bytes + 5, &v), bytes + 5);
  EXPECT_EQ(v, 0x12345678u);
}

// Literal bytes catch what a round trip cannot: writer and reader changing their layout together,
// which would make stored data unreadable.
TEST(PrefixVarintTest, ByteLayoutOfTheLongerForms) {
  std::string s;
  PrefixVarint::Append32(&s, 0x12345);  // 3 bytes: 0xC0 | 5, then 0x12345 >> 5
  EXPECT_EQ(s, std::string("\xC5\x1A\x09", 3));
  s.clear();
  PrefixVarint::Append32(&s, 0x1234567);  // 4 bytes: 0xE0 | 7, then v >> 4
  EXPECT_EQ(s, std::string("\xE7\x56\x34\x12", 4));
  s.clear();
  PrefixVarint::Append32(&s, 200);  // 0x80 | (200 & 63), 200 >> 6
  EXPECT_EQ(s, std::string("\x88\x03", 2));
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
