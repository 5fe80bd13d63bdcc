/*
 * Checks AES key expansion and single-block encryption against published vectors, with the
 * implementation chosen afresh under each forced capability word. Two further tests look at the
 * expanded words and at rejected arguments.
 */
#include "crypto/cipher/aes.h"

#include <gtest/gtest.h>

#include "crypto/tests/test_util.h"
#include "crypto/testing/cpu_override.h"

namespace velcrypt {
namespace {

using testing::AvailablePaths;
using testing::FromHex;
using testing::ToHex;

struct BlockVector {
  const char* key;
  const char* plaintext;
  const char* ciphertext;
};

// FIPS-197 Appendix B and C.1-C.3.
const BlockVector kFips197[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

TEST(AesTest, Fips197VectorsOnEveryPath) {
  for (const auto& path : AvailablePaths()) {
    // The override has to be in place before the selection below, which depends on the capability
    // word.
    velcrypt::testing::ScopedCpuCapabilities force(path.caps);
    const AesImplementation impl = SelectAesImplementation();
    // A multi-block counter routine is expected exactly when the forced word is nonzero.
    EXPECT_EQ(impl.counter_blocks != nullptr, path.caps != 0) << path.name;
    for (const BlockVector& v : kFips197) {
      const auto key = FromHex(v.key);
      const auto in = FromHex(v.plaintext);
      AesKey schedule;
      ASSERT_EQ(impl.expand_key(key.data(), static_cast<int>(key.size() * 8), &schedule), 0);
      // Key bytes / 4 + 6 gives 10 rounds for 16 bytes, 12 for 24 and 14 for 32.
      EXPECT_EQ(schedule.rounds, static_cast<int>(key.size() / 4 + 6));
      uint8_t out[16];
      impl.block(in.data(), out, &schedule);
      EXPECT_EQ(ToHex(out, 16), v.ciphertext) << path.name << " key " << v.key;
      // In place.
      uint8_t buf[16];
      std::copy(in.begin(), in.end(), buf);
      impl.block(buf, buf, &schedule);
      EXPECT_EQ(ToHex(buf, 16), v.ciphertext) << path.name;
    }
  }
}

TEST(AesTest, Fips197KeyExpansionLastWords) {
  // FIPS-197 A.1: the last round-key words of the 128-bit example key.
  const auto key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  AesKey schedule;
  ASSERT_EQ(AesExpandKey(key.data(), 128, &schedule), 0);
  // A 128-bit key expands to 4 * (10 + 1) = 44 words, so 40 and 43 are the first and last word of
  // the final round key.
  EXPECT_EQ(schedule.round_keys[40], 0xd014f9a8u);
  EXPECT_EQ(schedule.round_keys[43], 0xb6630ca6u);
}

TEST(AesTest, KeyExpansionRejectsBadInput) {
  const auto key = FromHex("000102030405060708090a0b0c0d0e0f");
  AesKey schedule;
  // No override is active here, so the second function is the one this machine would normally use.
  // Both must report the same codes: -1 for a null pointer, -2 for a bit count that is no AES key
  // size, such as 136.
  for (auto expand : {AesExpandKey, SelectAesImplementation().expand_key}) {
    EXPECT_EQ(expand(nullptr, 128, &schedule), -1);
    EXPECT_EQ(expand(key.data(), 128, nullptr), -1);
    EXPECT_EQ(expand(key.data(), 0, &schedule), -2);
    EXPECT_EQ(expand(key.data(), 136, &schedule), -2);
  }
}

}  // namespace
}  // namespace velcrypt
