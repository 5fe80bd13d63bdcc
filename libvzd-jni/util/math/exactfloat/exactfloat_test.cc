/*
 * Checks ExactFloat through its stored fields rather than by converting results back to double, so
 * sign, exponent and mantissa are each pinned down. The cases go from construction through sums
 * and products, special values included, to the exponent and precision limits, and end with
 * copying. Expected mantissas are the canonical odd ones, which is why even inputs show a raised
 * exponent.
 */
#include "util/math/exactfloat/exactfloat.h"

#include <climits>
#include <cmath>
#include <limits>

#include "gtest/gtest.h"

namespace {

uint64_t LowWord(const ExactFloat& f) {
  // A cleared mantissa uses no words, so words[0] is not read for zero, infinity or NaN.
  return f.mantissa().used == 0 ? 0 : f.mantissa().words[0];
}

TEST(ExactFloatTest, FromDouble) {
  struct Case {
    double v;
    int sign;       // Sign()
    // Differs from Sign() for zeros and NaN: -0.0 has Sign() 0 but keeps -1 here.
    int sign_field;
    int bn_exp;
    uint64_t mantissa;
  } cases[] = {
      {0.0, 0, 1, ExactFloat::kExpZero, 0},
      {-0.0, 0, -1, ExactFloat::kExpZero, 0},
      {0.5, 1, 1, -1, 1},
      {-3.0, -1, -1, 0, 3},
      {6.0, 1, 1, 1, 3},
      {std::numeric_limits<double>::denorm_min(), 1, 1, -1074, 1},
      {std::numeric_limits<double>::infinity(), 1, 1, ExactFloat::kExpInfinity, 0},
      {-std::numeric_limits<double>::infinity(), -1, -1, ExactFloat::kExpInfinity, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0, 1, ExactFloat::kExpNaN, 0},
  };
  for (const Case& c : cases) {
    ExactFloat f(c.v);
    EXPECT_EQ(f.Sign(), c.sign) << c.v;
    EXPECT_EQ(f.sign_field(), c.sign_field) << c.v;
    EXPECT_EQ(f.bn_exp(), c.bn_exp) << c.v;
    EXPECT_EQ(LowWord(f), c.mantissa) << c.v;
  }
  // The largest double is (2^53 - 1) * 2^971: its mantissa is already odd, and the exponent is 971
  // + 53 = 1024.
  ExactFloat max(std::numeric_limits<double>::max());
  EXPECT_EQ(max.Precision(), 53);
  EXPECT_EQ(max.Exponent(), 1024);
}

TEST(ExactFloatTest, FromInt) {
  ExactFloat m(INT_MIN);
  EXPECT_EQ(m.Sign(), -1);
  // INT_MIN is -2^31, so the 31 low zero bits move into the exponent and the mantissa is 1.
  EXPECT_EQ(m.bn_exp(), 31);
  EXPECT_EQ(LowWord(m), 1u);
  ExactFloat five(-5);
  EXPECT_EQ(five.bn_exp(), 0);
  EXPECT_EQ(LowWord(five), 5u);
  EXPECT_EQ(ExactFloat(0).Sign(), 0);
}

TEST(ExactFloatTest, SpecialSums) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double a, b;
    int want_sign_field;  // sign_ of the result
    int want_exp;         // marker
  } cases[] = {
      {inf, -inf, 1, ExactFloat::kExpNaN},
      {inf, inf, 1, ExactFloat::kExpInfinity},
      {-inf, 3, -1, ExactFloat::kExpInfinity},
      {2, -inf, -1, ExactFloat::kExpInfinity},
      {0.0, -0.0, 1, ExactFloat::kExpZero},
      {-0.0, -0.0, -1, ExactFloat::kExpZero},
      {0.0, 0.0, 1, ExactFloat::kExpZero},
  };
  for (const Case& c : cases) {
    ExactFloat r = ExactFloat(c.a) + ExactFloat(c.b);
    EXPECT_EQ(r.bn_exp(), c.want_exp) << c.a << " + " << c.b;
    EXPECT_EQ(r.sign_field(), c.want_sign_field) << c.a << " + " << c.b;
  }
  ExactFloat nan = ExactFloat::NaN();
  EXPECT_TRUE((nan + ExactFloat(1)).is_nan());
  EXPECT_TRUE((ExactFloat(1) - nan).is_nan());
  // x + 0 keeps x; 0 - x negates it.
  ExactFloat x(1.25);
  EXPECT_EQ((x + ExactFloat(0.0)).bn_exp(), x.bn_exp());
  // The minus is applied to b's sign before the zero branch of SignedSum copies b, so x comes back
  // negated.
  EXPECT_EQ((ExactFloat(0.0) - x).Sign(), -1);
}

TEST(ExactFloatTest, NormalSums) {
  ExactFloat r = ExactFloat(3) + ExactFloat(-5);
  EXPECT_EQ(r.Sign(), -1);
  EXPECT_EQ(LowWord(r), 1u);
  EXPECT_EQ(r.bn_exp(), 1);
  // The subtraction of mantissas gives -2 here; the minus must end up in sign_ and not stay in the
  // mantissa.
  EXPECT_FALSE(r.mantissa().negative);
  for (double v : {1.0, -7.5, 1e300, 3e-310}) {
    ExactFloat d = ExactFloat(v) - ExactFloat(v);
    EXPECT_TRUE(d.is_zero()) << v;
    EXPECT_EQ(d.sign_field(), 1) << v;
  }
  // 1 + 2^-1074 needs 1075 bits exactly.
  ExactFloat tiny(std::numeric_limits<double>::denorm_min());
  ExactFloat s = ExactFloat(1.0) + tiny;
  EXPECT_EQ(s.Precision(), 1075);
  EXPECT_EQ(s.bn_exp(), -1074);
  // 1.0 has the larger exponent, so SignedSum swaps the operands and computes 2^1074 - (2^1074 +
  // 1) = -1, then takes the sign of s, which gives +2^-1074.
  EXPECT_EQ((s - ExactFloat(1.0)).bn_exp(), -1074);
  EXPECT_EQ((s - ExactFloat(1.0)).Precision(), 1);
  // The difference is 2^1074 at exponent -1074; stripping 1074 zero bits leaves exactly 1 * 2^0.
  EXPECT_EQ((s - tiny).bn_exp(), 0);
}

TEST(ExactFloatTest, Products) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE((ExactFloat(inf) * ExactFloat(0.0)).is_nan());
  EXPECT_TRUE((ExactFloat(-0.0) * ExactFloat(inf)).is_nan());
  ExactFloat ninf = ExactFloat(inf) * ExactFloat(-2);
  EXPECT_TRUE(ninf.is_inf());
  EXPECT_EQ(ninf.Sign(), -1);
  ExactFloat nz = ExactFloat(-0.0) * ExactFloat(3);
  EXPECT_TRUE(nz.is_zero());
  EXPECT_EQ(nz.sign_field(), -1);
  ExactFloat p = ExactFloat(-1.5) * ExactFloat(2.5);  // -3.75 = -15 * 2^-2
  EXPECT_EQ(p.Sign(), -1);
  EXPECT_EQ(LowWord(p), 15u);
  EXPECT_EQ(p.bn_exp(), -2);
  EXPECT_EQ(ExactFloat::Infinity(-1).Sign(), -1);
  EXPECT_EQ(ExactFloat::NaN().Sign(), 0);
}

TEST(ExactFloatTest, ExponentLimits) {
  // Squaring the smallest subnormal repeatedly leaves the exponent range.
  ExactFloat tiny(std::numeric_limits<double>::denorm_min());
  ExactFloat t = tiny;
  int steps = 0;
  // The step limit ends the loop even if the value never leaves the normal range.
  while (t.is_normal() && steps < 40) {
    t = t * t;
    ++steps;
  }
  EXPECT_TRUE(t.is_zero());
  EXPECT_EQ(t.sign_field(), 1);
  EXPECT_GT(steps, 10);  // 1074 * 2^k first exceeds 2e8 at k = 18
  ExactFloat neg = ExactFloat(-std::numeric_limits<double>::denorm_min());
  ExactFloat u = neg;
  // Multiplying by the positive tiny keeps the minus, which squaring would lose.
  for (int k = 0; k < 18; ++k) u = u * tiny;  // exponent -1074 * 19 is still fine
  EXPECT_TRUE(u.is_normal());
  EXPECT_EQ(u.Sign(), -1);

  // Powers of two keep a one-bit mantissa, so squaring stays cheap.
  ExactFloat b(std::ldexp(1.0, 1023));
  int squarings = 0;
  while (b.is_normal()) {
    b = b * b;
    ++squarings;
  }
  EXPECT_TRUE(b.is_inf());
  EXPECT_EQ(b.Sign(), 1);
  // After k squarings the value is 2^(1023 * 2^k): Exponent() is 134086657 at k = 17, still within
  // 200000000, and would be 268173313 at k = 18.
  EXPECT_EQ(squarings, 18);  // 1024 * 2^18 > 2e8 >= 1024 * 2^17
  ExactFloat nb(-std::ldexp(1.0, 1023));
  ExactFloat pb(std::ldexp(1.0, 1023));
  while (nb.is_normal()) {
    // nb and pb keep equal magnitudes, so nb grows as fast as by squaring while its sign stays
    // negative.
    nb = nb * pb;
    pb = pb * pb;
  }
  EXPECT_TRUE(nb.is_inf());
  EXPECT_EQ(nb.Sign(), -1);
}

TEST(ExactFloatTest, PrecisionLimitGivesNaN) {
  // 2^(1000 * 2^17) + 1 needs about 131 million bits: more than the limit
  // although the exponent is in range.
  ExactFloat p(std::ldexp(1.0, 1000));
  for (int k = 0; k < 17; ++k) p = p * p;
  ASSERT_TRUE(p.is_normal());
  EXPECT_EQ(p.Exponent(), 1000 * (1 << 17) + 1);
  // The sum has 131072001 bits against a limit of 67108864, and its lowest bit is set, so no
  // stripping can shorten it. p itself passes because its mantissa is a single bit.
  EXPECT_TRUE((p + ExactFloat(1)).is_nan());
  // Within the limit a long sum stays exact.
  ExactFloat q(std::ldexp(1.0, 1000));
  for (int k = 0; k < 10; ++k) q = q * q;
  ExactFloat sum = q + ExactFloat(1);
  // q is 2^1024000, so adding 1 sets the top and the bottom bit of 1024001.
  EXPECT_EQ(sum.Precision(), 1000 * 1024 + 1);
  EXPECT_TRUE((sum - q).is_normal());
  EXPECT_EQ((sum - q).Precision(), 1);
}

TEST(ExactFloatTest, CopyAndAssignment) {
  ExactFloat a(12345.678);
  ExactFloat b(a);
  ExactFloat c;
  c = a;
  // Self-assignment must leave the value as it was.
  c = c;
  EXPECT_EQ(LowWord(b), LowWord(a));
  EXPECT_EQ(c.bn_exp(), a.bn_exp());
  // Each object's destructor releases its own mantissa, so the word buffers must be distinct.
  EXPECT_NE(b.mantissa().words, a.mantissa().words);  // deep copy
  ExactFloat z;
  z.SetInfinity(-1);
  EXPECT_EQ(z.Sign(), -1);
  z.SetNaN();
  EXPECT_EQ(z.Sign(), 0);
  z.SetZero(-1);
  // Sign() is 0 for either zero, so only the field shows that the minus was kept.
  EXPECT_EQ(z.sign_field(), -1);
}

}  // namespace
