/*
 * Checks that the comparison sees a difference at any tested position but none beyond the given
 * length, and that zeroing stays inside its range.
 */
#include "crypto/mem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace velcrypt {
namespace {

TEST(ConstantTimeDiffersTest, ZeroOnlyForEqualRanges) {
  uint8_t a[33], b[33];
  for (int i = 0; i < 33; ++i) a[i] = b[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(ConstantTimeDiffers(a, b, sizeof(a)), 0);
  EXPECT_EQ(ConstantTimeDiffers(a, b, 0), 0);
  for (size_t pos : {size_t{0}, size_t{16}, size_t{32}}) {
    // Lowest bit, highest bit and all bits, so that a result which loses part of the byte is
    // noticed.
    for (uint8_t flip : {uint8_t{1}, uint8_t{0x80}, uint8_t{0xff}}) {
      b[pos] ^= flip;
      EXPECT_NE(ConstantTimeDiffers(a, b, sizeof(a)), 0) << pos << " " << int(flip);
      // The same XOR again restores equality for the next round.
      b[pos] ^= flip;
    }
  }
  // A difference outside the compared length does not count.
  b[32] ^= 1;
  EXPECT_EQ(ConstantTimeDiffers(a, b, 32), 0);
}

TEST(SecureZeroTest, ClearsExactlyTheRange) {
  uint8_t buffer[24];
  std::memset(buffer, 0xab, sizeof(buffer));
  SecureZero(buffer + 4, 16);
  // Bytes 4 to 19 are cleared; the four on either side act as guards.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(buffer[i], (i >= 4 && i < 20) ? 0 : 0xab) << i;
  SecureZero(nullptr, 0);  // length 0 touches nothing
}

}  // namespace
}  // namespace velcrypt
