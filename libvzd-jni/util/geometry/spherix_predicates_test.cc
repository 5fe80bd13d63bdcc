/*
 * Checks the orientation predicates against a big-integer determinant that does not round. Random,
 * nearly collinear and exactly collinear triples go through both sides: where the oracle's sign is
 * non-zero the robust answer must equal it, and where it is zero the robust answer must still be
 * non-zero and flip consistently when points are exchanged. The stable and triage steps may answer
 * 0 for "not sure", so against the oracle they are compared only when they commit to a sign. The
 * generators have fixed seeds, so a failure can be repeated.
 */
#include "util/geometry/spherix_predicates.h"

#include <cmath>
#include <random>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

#include "gtest/gtest.h"

namespace {

using boost::multiprecision::cpp_int;
using Spherix::ExactOrientation;
using Spherix::RobustOrientation;

// Independent oracle: every double is an integer multiple of 2^-1074, so the
// determinant scaled by 2^(3 * 1074) is an exact integer.
cpp_int ScaledInt(double v) {
  if (v == 0) return 0;
  int exp;
  double f = std::frexp(std::fabs(v), &exp);
  // frexp leaves f in [0.5, 1), so f * 2^53 is a whole number below 2^53 and the cast drops
  // nothing. For 1.0, f = 0.5 and exp = 1: m is 2^52, the shift is 1022 and the result is 2^1074.
  cpp_int m = static_cast<int64_t>(std::ldexp(f, 53));
  int shift = exp - 53 + 1074;  // >= 0 for every finite double
  m <<= shift;
  return v < 0 ? cpp_int(-m) : m;
}

int OracleSign(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c) {
  cpp_int ax = ScaledInt(a.x), ay = ScaledInt(a.y), az = ScaledInt(a.z);
  cpp_int bx = ScaledInt(b.x), by = ScaledInt(b.y), bz = ScaledInt(b.z);
  cpp_int cx = ScaledInt(c.x), cy = ScaledInt(c.y), cz = ScaledInt(c.z);
  // Each term multiplies three scaled coordinates, so the common factor is positive and leaves the
  // sign alone; cpp_int grows as needed, so no product is rounded.
  cpp_int det = (ay * bz - az * by) * cx + (az * bx - ax * bz) * cy + (ax * by - ay * bx) * cz;
  return det.sign();
}

SpherixPoint RandomPoint(std::mt19937_64* rng) {
  std::normal_distribution<double> g;
  // The three draws are arguments of one call, whose evaluation order C++ leaves open, so x, y and
  // z may trade draws between compilers.
  return SpherixPoint(g(*rng), g(*rng), g(*rng)).Normalize();
}

// Sign flips on every exchange and keeps on rotation.
void ExpectConsistent(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c) {
  // The three points must differ from one another: a repeated point gives 0 and fails the first
  // check.
  int s = RobustOrientation(a, b, c);
  EXPECT_NE(s, 0);
  EXPECT_EQ(RobustOrientation(b, c, a), s);
  EXPECT_EQ(RobustOrientation(c, a, b), s);
  EXPECT_EQ(RobustOrientation(b, a, c), -s);
  EXPECT_EQ(RobustOrientation(a, c, b), -s);
  EXPECT_EQ(RobustOrientation(c, b, a), -s);
}

TEST(SpherixPredicatesTest, BasicOrientations) {
  SpherixPoint x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  struct Case {
    SpherixPoint a, b, c;
    int want;
  } cases[] = {
      {x, y, z, 1}, {y, z, x, 1}, {z, x, y, 1}, {y, x, z, -1}, {x, z, y, -1},
      {x, x, y, 0}, {x, y, y, 0}, {z, y, z, 0}, {x, x, x, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RobustOrientation(c.a, c.b, c.c), c.want) << c.a << c.b << c.c;
  }
}

TEST(SpherixPredicatesTest, ExactlyCollinearGetSymbolicSigns) {
  // Points on the equator, and points with two equal columns: the exact
  // determinant is zero.
  SpherixPoint e1(1, 0, 0), e2 = SpherixPoint(1, 1, 0).Normalize(), e3(0, 1, 0);
  EXPECT_EQ(OracleSign(e1, e2, e3), 0);
  EXPECT_EQ(ExactOrientation(e1, e2, e3, false), 0);
  EXPECT_EQ(Spherix::StableOrientation(e1, e2, e3), 0);
  ExpectConsistent(e1, e2, e3);
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n = 0; n < 200; ++n) {
    SpherixPoint p[3];
    for (SpherixPoint& q : p) {
      double s = u(rng), t = u(rng);
      // Equal x and y columns make the determinant exactly zero; on odd n a zero z column does the
      // same.
      q = SpherixPoint(s, s, t);
      if (n % 2) q = SpherixPoint(s, t, 0);
    }
    ASSERT_EQ(OracleSign(p[0], p[1], p[2]), 0);
    if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) continue;
    ExpectConsistent(p[0], p[1], p[2]);
  }
}

TEST(SpherixPredicatesTest, LastBitDifferences) {
  std::mt19937_64 rng(7);
  for (int n = 0; n < 300; ++n) {
    SpherixPoint a = RandomPoint(&rng);
    SpherixPoint b = a;
    int k = n % 3;
    // Coordinates of a unit vector stay within about 1, so 2.0 and -2.0 lie beyond them and
    // nextafter always moves by one representable step.
    b[k] = std::nextafter(b[k], n % 2 ? 2.0 : -2.0);
    // With c = -a the determinant is exactly zero, so every fifth triple gets its robust sign from
    // the perturbation.
    SpherixPoint c = (n % 5 == 0) ? -a : RandomPoint(&rng);
    int oracle = OracleSign(a, b, c);
    int robust = RobustOrientation(a, b, c);
    if (oracle != 0) {
      EXPECT_EQ(robust, oracle) << a << b << c;
    }
    ExpectConsistent(a, b, c);
    EXPECT_EQ(ExactOrientation(a, b, c, false), oracle);
  }
}

TEST(SpherixPredicatesTest, NearlyDegenerateAgainstOracle) {
  std::mt19937_64 rng(13);
  int not_sure = 0;
  for (int n = 0; n < 2000; ++n) {
    SpherixPoint a = RandomPoint(&rng), b = RandomPoint(&rng);
    // The normalised midpoint lies within rounding of the great circle AB.
    SpherixPoint c = (a + b).Normalize();
    if (n % 3 == 1) c = (a * 0.3 + b * 0.7).Normalize();
    if (n % 3 == 2) c = RandomPoint(&rng);
    int oracle = OracleSign(a, b, c);
    EXPECT_EQ(ExactOrientation(a, b, c, false), oracle);
    int robust = RobustOrientation(a, b, c);
    if (oracle != 0) {
      EXPECT_EQ(robust, oracle) << a << b << c;
    } else {
      EXPECT_NE(robust, 0);
    }
    int stable = Spherix::StableOrientation(a, b, c);
    if (stable != 0) {
      EXPECT_EQ(stable, oracle);
    } else {
      ++not_sure;
    }
    int triage = Spherix::TriageOrientation(a, b, c, a.CrossProd(b));
    if (triage != 0) {
      EXPECT_EQ(triage, oracle);
    }
  }
  // Midpoints are close enough that some must reach the exact step.
  EXPECT_GT(not_sure, 0);
}

TEST(SpherixPredicatesTest, SymbolicIsOneConsistentPerturbation) {
  // Every ordered triple of four points on one great circle gets a non-zero
  // sign that flips on exchange.
  SpherixPoint p[4] = {SpherixPoint(1, 0, 0), SpherixPoint(0.6, 0.8, 0), SpherixPoint(0, 1, 0),
                       SpherixPoint(-0.6, 0.8, 0)};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) {
        // Of the 64 index triples, 4 * 3 * 2 = 24 have distinct indices and are checked; a
        // repeated point would give 0.
        if (i == j || j == k || i == k) continue;
        int s = RobustOrientation(p[i], p[j], p[k]);
        EXPECT_NE(s, 0);
        EXPECT_EQ(RobustOrientation(p[j], p[i], p[k]), -s);
      }
    }
  }
}

TEST(SpherixPredicatesTest, OrderedAround) {
  SpherixPoint o(0, 0, 1);
  SpherixPoint a(1, 0, 0), b(0, 1, 0), c(-1, 0, 0);
  EXPECT_TRUE(Spherix::OrderedAround(a, b, c, o));
  EXPECT_FALSE(Spherix::OrderedAround(c, b, a, o));
  // A tie counts as ordered when b coincides with a or with c, but a sweep that starts and ends at
  // a does not take in a separate b.
  EXPECT_TRUE(Spherix::OrderedAround(a, a, c, o));
  EXPECT_TRUE(Spherix::OrderedAround(a, c, c, o));
  EXPECT_FALSE(Spherix::OrderedAround(a, b, a, o));
}

TEST(SpherixPredicatesTest, ExactVectorProducts) {
  ExactVector x(SpherixPoint(1, 0, 0)), y(SpherixPoint(0, 1, 0));
  ExactVector z = x.CrossProd(y);
  EXPECT_EQ(z.z.Sign(), 1);
  EXPECT_EQ(z.x.Sign(), 0);
  EXPECT_EQ(x.DotProd(y).Sign(), 0);
  EXPECT_EQ(x.DotProd(x).Sign(), 1);
}

}  // namespace
