// Big numbers for the tests: built from and read back as word lists.
#ifndef CRYPTO_TESTS_BN_TEST_UTIL_H_
#define CRYPTO_TESTS_BN_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "crypto/bn/bn.h"

namespace velcrypt {
namespace testing {

// Owns one `BigNum`: every constructor prepares it, directly or by delegation, and the destructor
// releases it. Copies go through BN_assign, so two objects do not share word storage.
class Bn {
 public:
  Bn() { BN_prepare(&bn_); }
  Bn(std::vector<uint64_t> words, bool negative) : Bn() { Set(words, negative); }
  static Bn Int(int64_t v) {
    Bn b;
    // Negating after the conversion to unsigned avoids signed overflow: the smallest int64_t gives
    // 2^63.
    const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    EXPECT_EQ(BN_set_word(&b.bn_, mag), 1);
    BN_assign_sign(&b.bn_, v < 0);
    return b;
  }
  Bn(const Bn& other) : Bn() { BN_assign(&bn_, &other.bn_); }
  Bn& operator=(const Bn& other) {
    BN_assign(&bn_, &other.bn_);
    return *this;
  }
  ~Bn() { BN_release(&bn_); }

  void Set(std::vector<uint64_t> words, bool negative) {
    while (!words.empty() && words.back() == 0) words.pop_back();
    // A failed assertion returns from Set at once, so the words are not written without room for
    // them.
    ASSERT_EQ(BN_reserve_words(&bn_, static_cast<int>(words.size())), 1);
    for (size_t i = 0; i < words.size(); ++i) bn_.words[i] = words[i];
    bn_.used = static_cast<int>(words.size());
    bn_.negative = 0;
    // The sign comes last because BN_assign_sign keeps zero positive and so needs the final
    // `used`.
    BN_assign_sign(&bn_, negative);
  }
  std::vector<uint64_t> Words() const {
    return std::vector<uint64_t>(bn_.words, bn_.words + bn_.used);
  }
  bool negative() const { return bn_.negative != 0; }
  BigNum* get() { return &bn_; }
  const BigNum* get() const { return &bn_; }

  // The invariants every operation keeps.
  void ExpectCanonical() const {
    EXPECT_LE(bn_.used, bn_.allocated);
    if (bn_.used > 0) {
      // Looks at the top word only when there is one; zero has none and must carry no sign.
      EXPECT_NE(bn_.words[bn_.used - 1], 0u) << "leading zero word";
    } else {
      EXPECT_EQ(bn_.negative, 0) << "negative zero";
    }
  }

 private:
  BigNum bn_;
};

}  // namespace testing
}  // namespace velcrypt

#endif  // CRYPTO_TESTS_BN_TEST_UTIL_H_
