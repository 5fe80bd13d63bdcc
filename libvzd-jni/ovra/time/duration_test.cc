/*
 * Runs duration construction, ordering, arithmetic, division and Unix time conversion through
 * tables of exact seconds and ticks, then checks the 128-bit integer that division relies on. Many
 * rows sit at the edges where a borrow, a carry or a product leaves the 64-bit range and must
 * become an infinity. The loops print the row index on failure.
 */
#include "ovra/time/duration.h"

#include <limits>

#include "base/int128.h"
#include "gtest/gtest.h"

namespace ovra {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
const Duration kInf = Duration::Infinite();
const Duration kNegInf = Duration::NegativeInfinite();

Duration D(int64_t s, uint32_t t) { return Duration::FromParts(s, t); }

TEST(DurationTest, Constructors) {
  // The smallest millisecond count leaves a remainder of -808, so a second is borrowed and
  // 4,000,000,000 - 808 * 4,000,000 = 768,000,000 ticks remain. The minute and hour rows step
  // across the first counts that overflow.
  const struct {
    Duration got, want;
  } kCases[] = {
      {DurationFromNanos(-1), D(-1, 3999999996u)},
      {DurationFromNanos(1500000000), D(1, 2000000000u)},
      {DurationFromMicros(-1500000), D(-2, 2000000000u)},
      {DurationFromMillis(1), D(0, 4000000u)},
      {DurationFromMillis(kMin), D(kMin / 1000 - 1, static_cast<uint32_t>(4000000000LL - 808LL * 4000000))},
      {DurationFromSeconds(-7), D(-7, 0)},
      {DurationFromMinutes(2), D(120, 0)},
      {DurationFromMinutes(153722867280912930LL), D(153722867280912930LL * 60, 0)},
      {DurationFromMinutes(153722867280912931LL), kInf},
      {DurationFromMinutes(-153722867280912930LL), D(-153722867280912930LL * 60, 0)},
      {DurationFromMinutes(-153722867280912931LL), kNegInf},
      {DurationFromHours(2562047788015215LL), D(2562047788015215LL * 3600, 0)},
      {DurationFromHours(2562047788015216LL), kInf},
      {DurationFromHours(-2562047788015216LL), kNegInf},
  };
  for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
    // Comparing the halves separately shows whether the seconds or the ticks are wrong.
    EXPECT_EQ(kCases[i].want.seconds(), kCases[i].got.seconds()) << i;
    EXPECT_EQ(kCases[i].want.ticks(), kCases[i].got.ticks()) << i;
  }
  Duration d = D(5, 5);
  DurationFromCount(3, kMinutes, &d);
  EXPECT_EQ(D(180, 0), d);
  DurationFromCount(-1, kInfiniteUnit, &d);
  EXPECT_EQ(kNegInf, d);
  // Zero counts as positive when the unit is infinite.
  DurationFromCount(0, kInfiniteUnit, &d);
  EXPECT_EQ(kInf, d);
  DurationFromCount(9, 7, &d);  // unknown unit: untouched
  EXPECT_EQ(kInf, d);
}

TEST(DurationTest, Ordering) {
  // Both sides have the same seconds, and the infinity has the larger tick field, so this fails if
  // only the fields are compared.
  EXPECT_TRUE(kNegInf < D(kMin, 0));
  EXPECT_FALSE(D(kMin, 0) < kNegInf);
  EXPECT_FALSE(kNegInf < kNegInf);
  EXPECT_TRUE(D(kMax, 3999999999u) < kInf);
  // The left side is -0.25 s: ticks add to the negative second.
  EXPECT_TRUE(D(-1, 3000000000u) < D(0, 0));
  EXPECT_TRUE(D(1, 1) < D(1, 2));
  EXPECT_FALSE(D(1, 2) < D(1, 2));
}

TEST(DurationTest, Subtraction) {
  // The left operand decides when both are infinite. The row taking one tick from the lowest
  // finite value overflows in the borrow, after the seconds have subtracted without trouble.
  const struct {
    Duration a, b, want;
  } kCases[] = {
      {kInf, kInf, kInf},
      {D(0, 0), kInf, kNegInf},
      {D(0, 0), kNegInf, kInf},
      {kNegInf, D(5, 0), kNegInf},
      {D(1, 0), D(0, 1), D(0, 3999999999u)},
      {D(0, 0), D(0, 1000), D(-1, 3999999000u)},
      {D(kMin, 0), D(1, 0), kNegInf},
      {D(kMin, 0), D(0, 1), kNegInf},  // the borrow overflows
      {D(kMax, 0), D(-1, 0), kInf},
  };
  for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
    Duration a = kCases[i].a;
    // The operator changes its left side, so it works on a copy of the table entry.
    a -= kCases[i].b;
    EXPECT_EQ(kCases[i].want, a) << i;
  }
  EXPECT_EQ(D(-1, 3000000000u), -D(0, 1000000000u));
  EXPECT_EQ(kNegInf, -kInf);
  // The ticks add up to one second and one tick, which exercises the carry.
  EXPECT_EQ(D(2, 1), D(1, 3999999999u) + D(0, 2));
  EXPECT_EQ(kInf, D(kMax, 0) + D(1, 0));
}

TEST(DurationTest, Multiplication) {
  // In the last row, -0.5 s doubled is computed as -2 s from the seconds plus 1 s from the ticks.
  // The two rows near half the range land on 2^63 and -2^63, and both become infinite.
  const struct {
    Duration a;
    double r;
    Duration want;
  } kCases[] = {
      {D(1, 0), 2.5, D(2, 2000000000u)},
      {D(3, 0), -0.5, D(-2, 2000000000u)},
      {D(0, 3), 0.5, D(0, 2)},  // 1.5 ticks: the half rounds away from zero
      {D(1, 0), std::numeric_limits<double>::infinity(), kInf},
      {D(1, 0), -std::numeric_limits<double>::infinity(), kNegInf},
      {kInf, -1.0, kNegInf},
      {D(kMax / 2 + 1, 0), 2.0, kInf},
      {D(kMin / 2, 0), 2.0, kNegInf},
      {D(-1, 2000000000u), 2.0, D(-1, 0)},
  };
  for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
    EXPECT_EQ(kCases[i].want, kCases[i].a * kCases[i].r) << i;
  }
}

TEST(DurationTest, Division) {
  // The first four rows use the unit shortcut: 3 s and 8 ticks by 4 ticks is 3 * 1,000,000,000 +
  // 2. Three ticks by two match no listed unit and go through the 128-bit division.
  const struct {
    Duration n, d;
    int64_t q;
    Duration rem;
  } kCases[] = {
      {D(3, 8), D(0, 4), 3000000002, D(0, 0)},            // by 1 ns
      {D(1, 401), D(0, 400), 10000001, D(0, 1)},          // by 100 ns
      {D(2, 4001), D(0, 4000), 2000001, D(0, 1)},         // by 1 us
      {D(7, 4000001), D(0, 4000000), 7001, D(0, 1)},      // by 1 ms
      {D(7, 5), D(2, 0), 3, D(1, 5)},                     // whole seconds
      {D(-2, 2000000000u), D(1, 0), -1, D(-1, 2000000000u)},
      {kInf, D(1, 0), kMax, kInf},
      {kNegInf, D(1, 0), kMin, kNegInf},
      {D(1, 0), D(0, 0), kMax, kInf},
      {D(-1, 0), D(0, 0), kMin, kNegInf},
      {D(5, 0), kInf, 0, D(5, 0)},
      {D(10, 0), D(-3, 0), -3, D(1, 0)},
      {D(-10, 0), D(-3, 0), 3, D(-1, 0)},
      {D(0, 3), D(0, 2), 1, D(0, 1)},
      {D(kMax, 0), D(0, 1), kMax, D(0, 0)},               // saturated
  };
  for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
    // A fresh remainder for each row keeps an earlier result from hiding a missing write.
    Duration rem;
    EXPECT_EQ(kCases[i].q, DivideDurations(true, kCases[i].n, kCases[i].d, &rem)) << i;
    EXPECT_EQ(kCases[i].rem, rem) << i;
  }
  EXPECT_EQ(-2, FloorDivideDurations(D(-2, 2000000000u), D(1, 0)));
  // An exact quotient has a zero remainder and must not be lowered.
  EXPECT_EQ(-1, FloorDivideDurations(D(-1, 0), D(1, 0)));
  EXPECT_EQ(2, FloorDivideDurations(D(2, 5), D(1, 0)));
  EXPECT_EQ(kMin, FloorDivideDurations(kNegInf, D(1, 0)));
}

TEST(TimeTest, UnixMicros) {
  // This is -1.5 microseconds, which rounds down rather than toward zero.
  EXPECT_EQ(-2, TimeToUnixMicros(Time::FromSinceEpoch(-DurationFromNanos(1500))));
  EXPECT_EQ(-1, TimeToUnixMicros(TimeFromUnixMicros(-1)));
  EXPECT_EQ(1234567, TimeToUnixMicros(TimeFromUnixMicros(1234567)));
  // At 2^43 seconds the direct multiplication in TimeToUnixMicros no longer applies, so the value
  // goes through FloorDivideDurations.
  const int64_t far = (int64_t{1} << 43) * 1000000 + 5;
  EXPECT_EQ(far, TimeToUnixMicros(TimeFromUnixMicros(far)));
  EXPECT_EQ(kMax, TimeToUnixMicros(Time::FromSinceEpoch(kInf)));
  EXPECT_EQ(DurationFromMicros(3), TimeFromUnixMicros(5) - TimeFromUnixMicros(2));
}

TEST(Uint128Test, Arithmetic) {
  const Uint128 big(1, 0);  // 2^64
  EXPECT_EQ(Uint128(0, ~0ULL), big - Uint128(1));
  EXPECT_EQ(big, Uint128(~0ULL) + Uint128(1));
  // (2^64 - 1)^2 is 2^128 - 2^65 + 1, so the high half is 2^64 - 2 and the low half 1.
  EXPECT_EQ(Uint128(0xfffffffffffffffeULL, 1), Uint128(~0ULL) * Uint128(~0ULL));
  Uint128 q, r;
  Uint128::DivMod(Uint128(5, 7), Uint128(3), &q, &r);
  // Rebuilding the numerator, with the remainder below the divisor, pins down the quotient without
  // spelling it out.
  EXPECT_EQ(Uint128(5, 7), q * Uint128(3) + r);
  EXPECT_LT(r, Uint128(3));
  Uint128::DivMod(Uint128(3), Uint128(5), &q, &r);
  EXPECT_EQ(Uint128(0), q);
  EXPECT_EQ(Uint128(3), r);
  Uint128::DivMod(Uint128(9, 9), Uint128(9, 9), &q, &r);
  EXPECT_EQ(Uint128(1), q);
  EXPECT_EQ(Uint128(0), r);
  // The numerator needs more than 64 bits while the divisor just fits in them.
  Uint128::DivMod(Uint128(1, 0), Uint128(1, 0) - Uint128(1), &q, &r);
  EXPECT_EQ(Uint128(1), q);
  EXPECT_EQ(Uint128(1), r);
}

TEST(Uint128DeathTest, ZeroDivisorAborts) {
  EXPECT_DEATH(Uint128(5) / Uint128(0), "");
}

}  // namespace
}  // namespace ovra
