#include "offline/search/index/exact_keys.h"

#include <string>

#include "gtest/gtest.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Keys of every length up to past two words, each at several offsets within
// a larger buffer: equal bytes compare and hash equal wherever they lie; a
// change of any one byte, or of the length, makes them differ.
TEST(ExactKeysTest, EveryByteAndTheLengthCount) {
  for (size_t n = 0; n <= 24; ++n) {
    std::string key;
    for (size_t i = 0; i < n; ++i) key.push_back(static_cast<char>('a' + (i * 7) % 26));
    for (size_t offset : {0, 1, 3, 5}) {
      const std::string buffer = std::string(offset, '#') + key + "##";
      const StringPiece copy(buffer.data() + offset, n);
      EXPECT_TRUE(SameKey(key, copy)) << n << " at " << offset;
      EXPECT_EQ(ExactKeyHash(key), ExactKeyHash(copy)) << n << " at " << offset;
      if (n > 0 && n < 8) {
        EXPECT_EQ(LoadShortWord(key.data(), n), LoadShortWord(copy.data(), n)) << n;
      }
    }
    for (size_t i = 0; i < n; ++i) {
      std::string changed = key;
      changed[i] = static_cast<char>(changed[i] ^ 0x40);
      EXPECT_FALSE(SameKey(key, changed)) << n << " byte " << i;
      EXPECT_NE(ExactKeyHash(key), ExactKeyHash(changed)) << n << " byte " << i;
      if (n < 8) {
        EXPECT_NE(LoadShortWord(key.data(), n), LoadShortWord(changed.data(), n)) << n << " byte " << i;
      }
    }
    const std::string longer = key + "a";
    EXPECT_FALSE(SameKey(key, longer)) << n;
    EXPECT_FALSE(SameKey(longer, key)) << n;
    EXPECT_NE(ExactKeyHash(key), ExactKeyHash(longer)) << n;
  }
  // Zero bytes count as bytes.
  EXPECT_FALSE(SameKey(std::string("ab\0", 3), "ab"));
  EXPECT_NE(ExactKeyHash(std::string("ab\0", 3)), ExactKeyHash("ab"));
  EXPECT_FALSE(SameKey(std::string(9, '\0'), std::string(8, '\0') + "\x01"));
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
