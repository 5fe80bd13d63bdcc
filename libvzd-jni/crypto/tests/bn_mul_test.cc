// Products on every multiplication path, checked against the plain
// schoolbook product written here.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "crypto/bn/bn.h"
#include "crypto/tests/bn_test_util.h"

namespace velcrypt {
namespace {

using testing::Bn;
using Words = std::vector<uint64_t>;

// Plain row-by-row product, least significant word first. Leading zero words are dropped at the
// end so that the result compares equal to the canonical word list of a `Bn`.
Words SchoolbookReference(const Words& a, const Words& b) {
  Words r(a.size() + b.size(), 0);
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned __int128 carry = 0;
    for (size_t j = 0; j < b.size(); ++j) {
      // The sum cannot overflow: (2^64-1)^2 + 2 * (2^64-1) is exactly 2^128-1.
      const unsigned __int128 t = static_cast<unsigned __int128>(a[i]) * b[j] + r[i + j] + carry;
      r[i + j] = static_cast<uint64_t>(t);
      carry = t >> 64;
    }
    // Earlier rows reach at most index i - 1 + b.size(), so this slot is still zero and can be
    // assigned instead of added to.
    r[i + b.size()] = static_cast<uint64_t>(carry);
  }
  while (!r.empty() && r.back() == 0) r.pop_back();
  return r;
}

enum class Fill { kRandom, kAllOnes, kSparse, kEqualHalves };

Words MakeWords(size_t n, Fill fill, std::mt19937_64& rng) {
  Words w(n);
  for (size_t i = 0; i < n; ++i) {
    switch (fill) {
      case Fill::kRandom:
        w[i] = rng();
        break;
      case Fill::kAllOnes:
        w[i] = ~uint64_t{0};
        break;
      case Fill::kSparse:
        w[i] = (i % 5 == 0) ? rng() : 0;
        break;
      // For n = 16 the words repeat after index 7; for n = 15 they also repeat after 8 words,
      // leaving the high half one word shorter.
      case Fill::kEqualHalves:
        // Equal low and high halves make a Karatsuba difference zero.
        w[i] = 0x9e3779b97f4a7c15ull * ((i % ((n + 1) / 2)) + 1);
        break;
    }
  }
  // A zero top word would be stripped when the `Bn` is built and the operand would no longer have
  // the length under test. Sparse data of 8 words ends in a zero, for example, and gets a 1 there.
  if (n > 0 && w[n - 1] == 0) w[n - 1] = 1;
  return w;
}

TEST(BigNumMulTest, SizesOnEveryPathMatchSchoolbook) {
  // 8x8 column product, Karatsuba (equal, off-by-one and power-of-two
  // lengths) and schoolbook for unbalanced operands.
  const std::vector<std::pair<size_t, size_t>> sizes = {
      {1, 1},   {3, 5},   {8, 8},   {8, 9},   {15, 15}, {16, 16}, {16, 17}, {17, 16},
      {24, 24}, {31, 32}, {32, 31}, {32, 32}, {33, 33}, {47, 48}, {63, 64}, {64, 64},
      {65, 64}, {100, 3}, {100, 101}, {127, 128}, {129, 130}, {200, 199}, {256, 256}, {300, 301},
  };
  std::mt19937_64 rng(12345);
  BigNumScratch* scratch = BN_scratch_new();
  ASSERT_NE(scratch, nullptr);
  for (const auto& [na, nb] : sizes) {
    for (Fill fill : {Fill::kRandom, Fill::kAllOnes, Fill::kSparse, Fill::kEqualHalves}) {
      const Words aw = MakeWords(na, fill, rng);
      // With equal halves in `a` only, one operand's difference vanishes while the other's stays
      // random.
      const Words bw = MakeWords(nb, fill == Fill::kEqualHalves ? Fill::kRandom : fill, rng);
      const Words want = SchoolbookReference(aw, bw);
      for (int signs = 0; signs < 4; ++signs) {
        // The two low bits of `signs` run through the four sign combinations; the magnitude must
        // be the same in each.
        const bool an = signs & 1, bneg = signs & 2;
        const Bn a(aw, an), b(bw, bneg);
        Bn r;
        ASSERT_EQ(BN_mul(r.get(), a.get(), b.get(), scratch), 1);
        r.ExpectCanonical();
        EXPECT_EQ(r.Words(), want) << na << "x" << nb << " fill " << static_cast<int>(fill);
        EXPECT_EQ(r.negative(), an != bneg);
      }
    }
  }
  BN_scratch_free(scratch);
}

TEST(BigNumMulTest, ResultMayBeAnOperandAndZeroGivesZero) {
  std::mt19937_64 rng(7);
  BigNumScratch* scratch = BN_scratch_new();
  const Words aw = MakeWords(40, Fill::kRandom, rng);
  const Words bw = MakeWords(41, Fill::kRandom, rng);
  Bn a(aw, true);
  const Bn b(bw, false);
  // The result overwrites the first operand, so the expected value is computed from the word lists
  // and not from `a`.
  ASSERT_EQ(BN_mul(a.get(), a.get(), b.get(), scratch), 1);
  EXPECT_EQ(a.Words(), SchoolbookReference(aw, bw));
  EXPECT_TRUE(a.negative());
  Bn sq(aw, true);
  // All three arguments are one object here, and the negative sign must cancel.
  ASSERT_EQ(BN_mul(sq.get(), sq.get(), sq.get(), scratch), 1);
  EXPECT_EQ(sq.Words(), SchoolbookReference(aw, aw));
  EXPECT_FALSE(sq.negative());
  Bn zero;
  // The result starts out nonzero and negative, so a leftover word or sign would be noticed.
  Bn r(bw, true);
  ASSERT_EQ(BN_mul(r.get(), zero.get(), b.get(), scratch), 1);
  EXPECT_TRUE(BN_equals_zero(r.get()));
  EXPECT_FALSE(r.negative());
  BN_scratch_free(scratch);
}

TEST(BigNumMulTest, RandomLengthsNearTheKaratsubaRule) {
  std::mt19937_64 rng(99);
  BigNumScratch* scratch = BN_scratch_new();
  for (int round = 0; round < 300; ++round) {
    const size_t na = 1 + rng() % 160;
    // About two rounds in three take nb from na - 1, na or na + 1, the rest an independent length.
    // With na = 1 this can give 0, which the next line skips.
    const size_t nb = (rng() % 3 == 0) ? 1 + rng() % 160 : na + (rng() % 3) - 1;
    if (nb == 0) continue;
    const Words aw = MakeWords(na, Fill::kRandom, rng);
    const Words bw = MakeWords(nb, round % 7 == 0 ? Fill::kAllOnes : Fill::kRandom, rng);
    const Bn a(aw, false), b(bw, false);
    Bn r;
    ASSERT_EQ(BN_mul(r.get(), a.get(), b.get(), scratch), 1);
    EXPECT_EQ(r.Words(), SchoolbookReference(aw, bw)) << na << "x" << nb;
  }
  BN_scratch_free(scratch);
}

}  // namespace
}  // namespace velcrypt
