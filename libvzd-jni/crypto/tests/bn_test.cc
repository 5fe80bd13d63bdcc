/*
 * Exercises the big-number operations other than multiplication: signed addition and subtraction,
 * shifts, the size limit, accessors and the scratch pool. Table cases run each operation into a
 * separate result and then into one of its own operands, and compare words, sign and canonical
 * form. Tests that expect a queued error empty the thread's error queue first, because pops return
 * the oldest entry.
 */
#include "crypto/bn/bn.h"

#include <gtest/gtest.h>

#include <vector>

#include "crypto/err.h"
#include "crypto/tests/bn_test_util.h"
#include "crypto/tests/test_util.h"

namespace velcrypt {
namespace {

using testing::Bn;
using testing::ClearErrors;

constexpr uint64_t kMax = ~uint64_t{0};

// Expected values list the least significant word first, so {0, 1} is 2^64. Zero is the empty list
// with `negative` false.
struct SignedValue {
  std::vector<uint64_t> words;
  bool negative;
};

// The form is checked as well as the value, so a leading zero word or a negative zero is reported
// as such.
void ExpectValue(const Bn& got, const SignedValue& want, const char* what) {
  got.ExpectCanonical();
  EXPECT_EQ(got.Words(), want.words) << what;
  EXPECT_EQ(got.negative(), want.negative) << what;
}

TEST(BigNumTest, AddAndSubTable) {
  struct Case {
    const char* what;
    SignedValue a, b, sum, difference;
  };
  // Each row gives a, b, a + b and a - b. In the last row a = 1 and b = -2^128, so the sum is
  // -(2^128 - 1), two words of all ones, and the difference is 2^128 + 1, or {1, 0, 1}.
  const Case cases[] = {
      {"(-5) + 5", {{5}, true}, {{5}, false}, {{}, false}, {{10}, true}},
      {"5 and 7", {{5}, false}, {{7}, false}, {{12}, false}, {{2}, true}},
      {"(-3) and (-5)", {{3}, true}, {{5}, true}, {{8}, true}, {{2}, false}},
      {"carry out of the top word", {{kMax}, false}, {{1}, false}, {{0, 1}, false},
       {{kMax - 1}, false}},
      {"borrow across words", {{0, 1}, false}, {{1}, false}, {{1, 1}, false}, {{kMax}, false}},
      {"long carry ripple", {{kMax, kMax, kMax}, false}, {{1}, false}, {{0, 0, 0, 1}, false},
       {{kMax - 1, kMax, kMax}, false}},
      {"equal magnitudes", {{9, 9}, false}, {{9, 9}, false}, {{18, 18}, false}, {{}, false}},
      {"zero and negative", {{}, false}, {{4}, true}, {{4}, true}, {{4}, false}},
      {"shorter first", {{1}, false}, {{0, 0, 1}, true}, {{kMax, kMax}, true},
       {{1, 0, 1}, false}},
  };
  for (const Case& c : cases) {
    const Bn a(c.a.words, c.a.negative), b(c.b.words, c.b.negative);
    // The same object receives the sum and then the difference, so the second call must cope with
    // a result that already holds words and a sign.
    Bn r;
    ASSERT_EQ(BN_add(r.get(), a.get(), b.get()), 1) << c.what;
    ExpectValue(r, c.sum, c.what);
    ASSERT_EQ(BN_sub(r.get(), a.get(), b.get()), 1) << c.what;
    ExpectValue(r, c.difference, c.what);
    // The result may be an operand.
    Bn x = a;
    ASSERT_EQ(BN_add(x.get(), x.get(), b.get()), 1);
    ExpectValue(x, c.sum, c.what);
    Bn y = b;
    // The subtraction aliases the second operand, where the addition above aliased the first.
    ASSERT_EQ(BN_sub(y.get(), a.get(), y.get()), 1);
    ExpectValue(y, c.difference, c.what);
  }
}

TEST(BigNumTest, ShiftTable) {
  struct Case {
    const char* what;
    SignedValue a;
    int n;
    SignedValue left, right;
  };
  // Right shifts work on the magnitude and so round towards zero: -5 by 1 gives -2, not -3. A
  // value shifted out completely must become positive zero. In the 200-bit row, 200 = 3 * 64 + 8,
  // so the 5 moves from word 1 to word 4 and is shifted by 8 within it.
  const Case cases[] = {
      {"-5 by 1", {{5}, true}, 1, {{10}, true}, {{2}, true}},
      {"by 0", {{7, 3}, false}, 0, {{7, 3}, false}, {{7, 3}, false}},
      {"by 64", {{7, 3}, false}, 64, {{0, 7, 3}, false}, {{3}, false}},
      {"across a word", {{kMax}, false}, 4, {{kMax << 4, 15}, false}, {{kMax >> 4}, false}},
      {"by 65", {{1, 1}, true}, 65, {{0, 2, 2}, true}, {{}, false}},
      {"by bit length", {{5}, true}, 3, {{40}, true}, {{}, false}},
      {"by more than bit length", {{0, 5}, false}, 200, {{0, 0, 0, 0, 5 << 8}, false}, {{}, false}},
      {"zero", {{}, false}, 130, {{}, false}, {{}, false}},
  };
  for (const Case& c : cases) {
    const Bn a(c.a.words, c.a.negative);
    Bn r;
    ASSERT_EQ(BN_lshift(r.get(), a.get(), c.n), 1) << c.what;
    ExpectValue(r, c.left, c.what);
    ASSERT_EQ(BN_rshift(r.get(), a.get(), c.n), 1) << c.what;
    ExpectValue(r, c.right, c.what);
    Bn x = a;
    ASSERT_EQ(BN_rshift(x.get(), x.get(), c.n), 1);
    ExpectValue(x, c.right, c.what);
  }
}

TEST(BigNumTest, LshiftByZeroCopiesAndBy64AddsOneWord) {
  const Bn a({0x1234, 0x5678}, true);
  Bn r;
  ASSERT_EQ(BN_lshift(r.get(), a.get(), 0), 1);
  EXPECT_EQ(r.Words(), a.Words());
  EXPECT_TRUE(r.negative());
  ASSERT_EQ(BN_lshift(r.get(), a.get(), 64), 1);
  EXPECT_EQ(r.Words(), (std::vector<uint64_t>{0, 0x1234, 0x5678}));
  Bn self = a;
  // 70 is one whole word plus 6 bits, so this in-place shift both moves the words up and shifts
  // within them.
  ASSERT_EQ(BN_lshift(self.get(), self.get(), 70), 1);
  EXPECT_EQ(self.Words(), (std::vector<uint64_t>{0, 0x1234 << 6, 0x5678 << 6}));
}

TEST(BigNumTest, NegativeShiftFails) {
  ClearErrors();
  const Bn a({5}, false);
  Bn r({9}, false);
  EXPECT_EQ(BN_rshift(r.get(), a.get(), -1), 0);
  const char* file = nullptr;
  // The pop removes the entry, so the check after the left shift sees only that call's own error.
  EXPECT_EQ(PopErrorEntry(&file, nullptr), PackErrorCode(kLibBigNum, 109));
  EXPECT_STREQ(file, "crypto/bn/shift");
  EXPECT_EQ(BN_lshift(r.get(), a.get(), -1), 0);
  EXPECT_EQ(PopError(), PackErrorCode(kLibBigNum, 109));
}

TEST(BigNumTest, ReserveLimit) {
  ClearErrors();
  Bn a({42, 43}, true);
  // A shallow copy of the struct: it shares the word pointer with `a`, serves only for comparison
  // and must not be released.
  const BigNum before = *a.get();
  EXPECT_EQ(BN_reserve_words(a.get(), kBigNumMaxWords + 1), 0);
  const char* file = nullptr;
  EXPECT_EQ(PopErrorEntry(&file, nullptr), PackErrorCode(kLibBigNum, 102));
  EXPECT_STREQ(file, "crypto/bn/bn");
  // The failed call must leave pointer, capacity, words and sign as they were.
  EXPECT_EQ(a.get()->words, before.words);
  EXPECT_EQ(a.get()->allocated, before.allocated);
  EXPECT_EQ(a.Words(), (std::vector<uint64_t>{42, 43}));
  EXPECT_TRUE(a.negative());
  // A shift whose result would pass the limit fails the same way.
  Bn r;
  // This shift alone puts kBigNumMaxWords zero words below the value, so the result cannot fit
  // within the limit.
  EXPECT_EQ(BN_lshift(r.get(), a.get(), 64 * kBigNumMaxWords), 0);
  EXPECT_EQ(PopError(), PackErrorCode(kLibBigNum, 102));
}

TEST(BigNumTest, SubMagnitudesNeedsTheLongerFirst) {
  ClearErrors();
  const Bn a({1}, false), b({0, 1}, false);
  Bn r;
  // One word minus two words is refused by length, and that refusal is recorded.
  EXPECT_EQ(BN_sub_magnitudes(r.get(), a.get(), b.get()), 0);
  EXPECT_EQ(PopError(), PackErrorCode(kLibBigNum, 100));
  // Same length but smaller: fails without an entry.
  const Bn c({1, 1}, false), d({2, 1}, false);
  // The lengths match but the low words are 1 and 2, so the shortfall only shows as a borrow out
  // of the top. The caller gets 0 and the queue stays empty.
  EXPECT_EQ(BN_sub_magnitudes(r.get(), c.get(), d.get()), 0);
  EXPECT_EQ(PopError(), 0u);
}

TEST(BigNumTest, Accessors) {
  Bn a;
  EXPECT_TRUE(BN_equals_zero(a.get()));
  EXPECT_EQ(BN_bit_length(a.get()), 0);
  EXPECT_FALSE(BN_low_bit(a.get()));
  BN_assign_sign(a.get(), 1);
  EXPECT_FALSE(BN_has_negative_sign(a.get()));  // zero stays positive
  ASSERT_EQ(BN_set_word(a.get(), 0x8000000000000001ull), 1);
  EXPECT_EQ(BN_bit_length(a.get()), 64);
  EXPECT_TRUE(BN_low_bit(a.get()));
  BN_assign_sign(a.get(), 1);
  EXPECT_TRUE(BN_has_negative_sign(a.get()));
  ASSERT_EQ(BN_set_word(a.get(), 0), 1);
  EXPECT_TRUE(BN_equals_zero(a.get()));
  EXPECT_FALSE(BN_has_negative_sign(a.get()));
  const Bn b({0, 0, 6}, false);
  // Two full words below the top plus 3 bits for the 6: 2 * 64 + 3 = 131.
  EXPECT_EQ(BN_bit_length(b.get()), 131);
  for (int bit = 0; bit < 64; ++bit) {
    EXPECT_EQ(BN_word_bit_length(uint64_t{1} << bit), bit + 1);
    // Setting bit 0 as well must not change the length, which depends on the highest set bit
    // alone.
    EXPECT_EQ(BN_word_bit_length((uint64_t{1} << bit) | 1), bit + 1);
  }
  EXPECT_EQ(BN_word_bit_length(0), 0);
  EXPECT_EQ(BN_compare_magnitude(Bn({5}, true).get(), Bn({4}, false).get()) > 0, true);
  EXPECT_EQ(BN_compare_magnitude(Bn({5}, true).get(), Bn({5}, false).get()), 0);
  // The number with more words is larger, even though its lower words are smaller.
  EXPECT_LT(BN_compare_magnitude(Bn({5, 1}, false).get(), Bn({0, 0, 1}, false).get()), 0);
  // Assigning onto itself changes nothing.
  Bn c({3, 4}, true);
  EXPECT_EQ(BN_assign(c.get(), c.get()), c.get());
  EXPECT_EQ(c.Words(), (std::vector<uint64_t>{3, 4}));
  BN_release(nullptr);
}

TEST(BigNumScratchTest, FramesReuseRecords) {
  BigNumScratch* s = BN_scratch_new();
  ASSERT_NE(s, nullptr);
  BN_scratch_begin(s);
  std::vector<BigNum*> taken;
  for (int i = 0; i < 40; ++i) {  // more than two chunks
    BigNum* t = BN_scratch_take(s);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(BN_equals_zero(t));
    // Each record is given a nonzero value so that the zero check in the later frame proves
    // something.
    ASSERT_EQ(BN_set_word(t, static_cast<uint64_t>(i + 1)), 1);
    taken.push_back(t);
  }
  for (size_t i = 1; i < taken.size(); ++i) EXPECT_NE(taken[i], taken[i - 1]);
  BN_scratch_begin(s);
  // Taken in a nested frame, this is the 41st record. Ending the inner and then the outer frame
  // gives all 41 back.
  BigNum* inner = BN_scratch_take(s);
  BN_scratch_end(s);
  BN_scratch_end(s);
  // A new frame hands out the same records again, zeroed, words kept.
  BN_scratch_begin(s);
  for (int i = 0; i < 41; ++i) {
    BigNum* t = BN_scratch_take(s);
    ASSERT_NE(t, nullptr);
    // Records come back in the order they were first taken, with the nested frame's record at
    // index 40.
    EXPECT_EQ(t, i < 40 ? taken[i] : inner);
    EXPECT_TRUE(BN_equals_zero(t));
    if (i < 40) {
      // The storage allocated by the earlier BN_set_word is still attached although the value
      // reads as zero.
      EXPECT_NE(t->words, nullptr);
    }
  }
  BN_scratch_end(s);
  BN_scratch_free(s);
  BN_scratch_free(nullptr);
}

}  // namespace
}  // namespace velcrypt
