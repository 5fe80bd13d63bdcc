/*
 * Pins down the edge behaviour of the value types: vectors, angles, squared chord lengths,
 * intervals on the line and on the circle, plane rectangles and latitude-longitude pairs. The
 * tests share no state, so they can run in any order. Exact equality pins clamped ends and
 * sentinels, while tolerances allow for rounding. Circle intervals follow one convention: an end
 * at -pi is stored as pi, except where the pair (-pi, pi) means full or (pi, -pi) means empty.
 */
#include <cmath>
#include <limits>
#include <sstream>

#include "gtest/gtest.h"
#include "util/geometry/spherix_angle.h"
#include "util/geometry/spherix_interval.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_point.h"

namespace {

using spherix_const::kDblEpsilon;
using spherix_const::kPi;
using spherix_const::kPiOver2;

TEST(SpherixPointTest, NormalizeAndRobustCross) {
  EXPECT_EQ(SpherixPoint(0, 0, 0).Normalize(), SpherixPoint(0, 0, 0));
  EXPECT_EQ(SpherixPoint(0, 3, 4).Normalize(), SpherixPoint(0, 0.6, 0.8));
  const SpherixPoint points[] = {{1, 0, 0}, {0, 0, -1}, SpherixPoint(1, 2, 3).Normalize(),
                                 SpherixPoint(-1, -1, 0).Normalize()};
  for (const SpherixPoint& p : points) {
    // The plain cross product of p with itself is zero and has no direction; the robust one must
    // still give a unit vector perpendicular to p.
    SpherixPoint o = SpherixPoint::RobustCrossProduct(p, p);
    EXPECT_TRUE(SpherixPoint::IsUnitLength(o)) << p;
    EXPECT_NEAR(o.DotProd(p), 0, 1e-15) << p;
  }
  SpherixPoint a = SpherixPoint(1, 2, 3).Normalize(), b = SpherixPoint(-3, 1, 0.5).Normalize();
  EXPECT_EQ(SpherixPoint::RobustCrossProduct(b, a), -SpherixPoint::RobustCrossProduct(a, b));
  // Away from the degenerate case the robust product is expected at twice the plain one, so a
  // caller that needs unit length must normalise it.
  SpherixPoint twice = a.CrossProd(b) * 2, robust = SpherixPoint::RobustCrossProduct(a, b);
  EXPECT_NEAR((twice - robust).Norm(), 0, 1e-15);
}

TEST(SpherixPointTest, OrthogonalPicksTheFixedVectorComponent) {
  // Largest |x| -> k = 2 (wraps); ties go to the later index.
  SpherixPoint a(1, 0, 0);
  EXPECT_EQ(SpherixPoint::Orthogonal(a), a.CrossProd(SpherixPoint(0.012, 0.0053, 1)).Normalize());
  SpherixPoint tie(1, 1, 0);
  // In (1, 1, 0) index 1 wins the tie, so component 0, the one before it, becomes 1 in the fixed
  // vector.
  EXPECT_EQ(SpherixPoint::Orthogonal(tie),
            tie.CrossProd(SpherixPoint(1, 0.0053, 0.00457)).Normalize());
}

TEST(SpherixPointTest, AngleTinyAndAntipodal) {
  SpherixPoint a(1, 0, 0);
  SpherixPoint b = SpherixPoint(1, 1e-10, 0).Normalize();
  // cos(1e-10) rounds to 1 in a double, so an angle taken from the dot product alone would come
  // out as 0.
  EXPECT_NEAR(SpherixPoint::Angle(a, b), 1e-10, 1e-24);
  EXPECT_DOUBLE_EQ(SpherixPoint::Angle(a, -a), kPi);
}

TEST(SpherixAngleTest, NormalizedRange) {
  // The range is (-pi, pi]: 3 pi comes down to pi, 1.5 pi to -0.5 pi, and -pi itself moves to pi.
  struct Case {
    double in, out;
  } cases[] = {{0, 0}, {kPi, kPi}, {-kPi, kPi}, {3 * kPi, kPi}, {1.5 * kPi, -0.5 * kPi}};
  for (const Case& c : cases) {
    EXPECT_NEAR(SpherixAngle(c.in).Normalized().radians(), c.out, 1e-15) << c.in;
  }
  EXPECT_EQ(SpherixAngle(-kPi).Normalized().radians(), kPi);
}

TEST(SpherixAngleTest, TextForm) {
  struct Case {
    double degrees;
    const char* text;
  } cases[] = {{45, "45.0000000"}, {-12.5, "-12.5000000"}, {123456, "123456"}};
  for (const Case& c : cases) {
    std::ostringstream os;
    os << SpherixAngle(c.degrees / spherix_const::kDegreesPerRadian);
    // Only the prefix is compared, so whatever follows the digits is left open. For 123456 a
    // prefix match would also accept "123456.0", hence the separate search for a point.
    EXPECT_EQ(os.str().substr(0, strlen(c.text)), c.text) << c.degrees;
    if (c.degrees == 123456) {
      EXPECT_EQ(os.str().find('.'), std::string::npos) << os.str();
    }
  }
}

TEST(SpherixChordAngleTest, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  // length2 is the squared chord, 4 sin^2(r / 2): pi / 2 gives 2 and pi gives 4. An angle beyond
  // pi, such as 3.5, stops at 4, a negative one becomes -1, and infinity stays infinite.
  struct Case {
    double radians, length2;
  } cases[] = {{0, 0}, {kPiOver2, 2}, {kPi, 4}, {3.5, 4}, {-0.1, -1}, {inf, inf}};
  for (const Case& c : cases) {
    double got = SpherixChordAngle(SpherixAngle(c.radians)).length2();
    // inf - inf is NaN, which fits no tolerance, so infinity is compared by equality.
    if (std::isinf(c.length2)) {
      EXPECT_EQ(got, c.length2);
    } else {
      EXPECT_NEAR(got, c.length2, 1e-15) << c.radians;
    }
  }
  // The size of a negative angle is not kept: -0.1 comes back as -1 radian.
  EXPECT_EQ(SpherixChordAngle(SpherixAngle(-0.1)).ToAngle().radians(), -1);
  EXPECT_EQ(SpherixChordAngle::Infinity().ToAngle().radians(), inf);
  EXPECT_NEAR(SpherixChordAngle::Right().ToAngle().radians(), kPiOver2, 1e-15);
  SpherixPoint a(0, 0, 1);
  EXPECT_EQ(SpherixChordAngle(a, -a).length2(), 4);
  EXPECT_EQ(SpherixChordAngle::Negative().PlusError(1).length2(), -1);
  EXPECT_EQ(SpherixChordAngle::Infinity().PlusError(1).length2(), inf);
  EXPECT_EQ(SpherixChordAngle::FromLength2(3.5).PlusError(1).length2(), 4);
  // 0.5 - 1 would be -0.5, which is below zero like the negative sentinel; an ordinary value
  // therefore stops at 0, just as it stops at 4 on the upper side.
  EXPECT_EQ(SpherixChordAngle::FromLength2(0.5).PlusError(-1).length2(), 0);
  EXPECT_DOUBLE_EQ(SpherixChordAngle::Right().Sin2(), 1);
}

TEST(SpherixChordAngleTest, Sum) {
  SpherixChordAngle a(SpherixAngle(0.3)), b(SpherixAngle(0.4));
  EXPECT_EQ((a + SpherixChordAngle::Zero()).length2(), a.length2());
  // Squared chords do not simply add: 0.3 and 0.4 have about 0.089 and 0.158, together 0.247,
  // while 0.7 has about 0.470.
  EXPECT_NEAR((a + b).ToAngle().radians(), 0.7, 1e-15);
  // Squared chords 3 and 1 stand for 120 and 60 degrees, which together reach the maximum of 4
  // exactly.
  EXPECT_EQ((SpherixChordAngle::FromLength2(3) + SpherixChordAngle::FromLength2(1)).length2(), 4);
  EXPECT_EQ((SpherixChordAngle(SpherixAngle(2.0)) + SpherixChordAngle(SpherixAngle(1.5))).length2(),
            4);
}

TEST(SpherixLineIntervalTest, Operations) {
  SpherixLineInterval empty, unit(0, 1), half(0, 0.5);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(unit.Contains(half));
  EXPECT_TRUE(unit.Contains(empty));
  EXPECT_FALSE(half.Contains(unit));
  EXPECT_TRUE(unit.Intersects(half));
  EXPECT_FALSE(unit.Intersects(empty));
  EXPECT_FALSE(empty.Intersects(unit));
  EXPECT_EQ(unit.Union(empty), unit);
  EXPECT_EQ(empty.Union(half), half);
  EXPECT_TRUE(SpherixLineInterval(0, 1).Intersection(SpherixLineInterval(2, 3)).IsEmpty());
  EXPECT_EQ(SpherixLineInterval::FromPointPair(3, 1), SpherixLineInterval(1, 3));
  SpherixLineInterval grow;
  // The first point added to an empty interval becomes both of its ends; nothing of the empty
  // state may linger in the result.
  grow.AddPoint(2);
  EXPECT_EQ(grow, SpherixLineInterval(2, 2));
  grow.AddPoint(-1);
  EXPECT_EQ(grow, SpherixLineInterval(-1, 2));
  EXPECT_TRUE(empty.Expanded(1).IsEmpty());
  // The margin applies to both ends: 0 + 0.6 lies above 1 - 0.6, so nothing remains.
  EXPECT_TRUE(unit.Expanded(-0.6).IsEmpty());
  EXPECT_EQ(unit.Expanded(0.5), SpherixLineInterval(-0.5, 1.5));
}

TEST(SpherixCircleIntervalTest, NormalisingConstructor) {
  // An interval is inverted when lo > hi, which means that it crosses the seam at pi. So (-pi, 0)
  // turns into the inverted (pi, 0), while (-pi, -pi) becomes the single point pi.
  struct Case {
    double lo, hi, want_lo, want_hi;
    bool full, empty, inverted;
  } cases[] = {
      {-kPi, 0, kPi, 0, false, false, true},
      {0, -kPi, 0, kPi, false, false, false},
      {-kPi, kPi, -kPi, kPi, true, false, false},
      {kPi, -kPi, kPi, -kPi, false, true, true},
      {-kPi, -kPi, kPi, kPi, false, false, false},
  };
  for (const Case& c : cases) {
    SpherixCircleInterval i(c.lo, c.hi);
    EXPECT_EQ(i.lo(), c.want_lo) << c.lo << "," << c.hi;
    EXPECT_EQ(i.hi(), c.want_hi) << c.lo << "," << c.hi;
    EXPECT_EQ(i.IsFull(), c.full);
    EXPECT_EQ(i.IsEmpty(), c.empty);
    EXPECT_EQ(i.IsInverted(), c.inverted);
  }
  // Stored as (pi, 0), this runs from the seam up through the negative angles to 0: -1 is inside
  // and 1 is not.
  SpherixCircleInterval inv(-kPi, 0);
  EXPECT_TRUE(inv.Contains(kPi));
  EXPECT_TRUE(inv.Contains(-kPi));
  EXPECT_TRUE(inv.Contains(0));
  EXPECT_TRUE(inv.Contains(-1));
  EXPECT_FALSE(inv.Contains(1));
}

TEST(SpherixCircleIntervalTest, LengthCenterComplement) {
  // The length -1 tells the empty interval from a single point, whose length is 0.
  EXPECT_EQ(SpherixCircleInterval::Empty().GetLength(), -1);
  EXPECT_EQ(SpherixCircleInterval(1, 1).GetLength(), 0);
  EXPECT_TRUE(SpherixCircleInterval(1, 1).Complement().IsFull());
  EXPECT_TRUE(SpherixCircleInterval::Full().Complement().IsEmpty());
  EXPECT_TRUE(SpherixCircleInterval::Empty().Complement().IsFull());
  EXPECT_NEAR(SpherixCircleInterval::Full().GetLength(), 2 * kPi, 0);
  EXPECT_NEAR(SpherixCircleInterval(3, -3).GetCenter(), kPi, 1e-15);
  // The plain mean, -0.25, lies on the opposite side of the circle; adding pi gives about 2.89,
  // halfway from 2.5 across the seam to -3.
  EXPECT_NEAR(SpherixCircleInterval(2.5, -3).GetCenter(), 0.5 * (2.5 - 3) + kPi, 0);
  EXPECT_NEAR(SpherixCircleInterval(3, -3).GetLength(), 2 * kPi - 6, 1e-15);
  // The complement of a single point is centred half a turn away, with the sign chosen to stay in
  // (-pi, pi].
  EXPECT_NEAR(SpherixCircleInterval(1, 1).GetComplementCenter(), 1 - kPi, 0);
  EXPECT_NEAR(SpherixCircleInterval(-1, -1).GetComplementCenter(), -1 + kPi, 0);
  EXPECT_NEAR(SpherixCircleInterval(-1, 1).GetComplementCenter(), kPi, 1e-15);
}

TEST(SpherixCircleIntervalTest, FromPointPairAndAddPoint) {
  SpherixCircleInterval a = SpherixCircleInterval::FromPointPair(0, kPi);
  EXPECT_EQ(a, SpherixCircleInterval(0, kPi));
  // The points are half a turn apart, so both arcs are equally short and the argument order
  // decides which one is lo.
  SpherixCircleInterval b = SpherixCircleInterval::FromPointPair(kPi, 0);
  EXPECT_EQ(b.lo(), kPi);
  EXPECT_EQ(b.hi(), 0);
  EXPECT_EQ(SpherixCircleInterval::FromPointPair(-kPi, 1).lo(), 1);  // -pi read as pi
  EXPECT_EQ(SpherixCircleInterval::FromPointPair(1, 2), SpherixCircleInterval(1, 2));
  EXPECT_EQ(SpherixCircleInterval::FromPointPair(2, 1), SpherixCircleInterval(1, 2));

  SpherixCircleInterval i(-1, 1);
  i.AddPoint(kPi);  // equally far from both ends: the high end moves
  EXPECT_EQ(i, SpherixCircleInterval(-1, kPi));
  SpherixCircleInterval e;
  e.AddPoint(-kPi);
  EXPECT_EQ(e, SpherixCircleInterval(kPi, kPi));
  SpherixCircleInterval j(0, 1);
  j.AddPoint(-0.5);
  EXPECT_EQ(j, SpherixCircleInterval(-0.5, 1));
  j.AddPoint(0.5);
  EXPECT_EQ(j, SpherixCircleInterval(-0.5, 1));
}

TEST(SpherixCircleIntervalTest, ContainsIntersectsUnion) {
  SpherixCircleInterval full = SpherixCircleInterval::Full(), empty;
  SpherixCircleInterval quad12(0, kPi), quad23(kPiOver2, -kPiOver2), quad1(0, kPiOver2);
  SpherixCircleInterval quad4(-kPiOver2, 0);
  EXPECT_TRUE(full.Contains(quad23));
  EXPECT_TRUE(quad23.Contains(SpherixCircleInterval(3, -3)));
  EXPECT_FALSE(quad12.Contains(quad23));
  EXPECT_TRUE(quad12.Contains(empty));
  EXPECT_FALSE(empty.Contains(quad1));
  EXPECT_TRUE(quad12.Intersects(quad23));
  EXPECT_FALSE(quad1.Intersects(SpherixCircleInterval(2, 3)));
  EXPECT_FALSE(quad1.Intersects(empty));
  EXPECT_EQ(quad1.Union(empty), quad1);
  EXPECT_EQ(empty.Union(quad1), quad1);
  EXPECT_EQ(quad1.Union(quad4), SpherixCircleInterval(-kPiOver2, kPiOver2));
  EXPECT_TRUE(quad12.Union(quad23).Union(quad4).IsFull() ||
              quad12.Union(quad23).Union(quad4).Contains(-1));
  // Each interval holds both ends of the other, yet neither contains the other; together they go
  // all the way round.
  EXPECT_TRUE(SpherixCircleInterval(0, 3).Union(SpherixCircleInterval(2, 1)).IsFull());
  // Gap join across the smaller gap.
  EXPECT_EQ(SpherixCircleInterval(0, 1).Union(SpherixCircleInterval(2, 2.5)),
            SpherixCircleInterval(0, 2.5));
  // The gap from -1 to 0 is 1 wide and the one from 1 round to -1.5 is about 3.78, so the union
  // bridges the first.
  EXPECT_EQ(SpherixCircleInterval(0, 1).Union(SpherixCircleInterval(-1.5, -1)),
            SpherixCircleInterval(-1.5, 1));
}

TEST(SpherixCircleIntervalTest, Expanded) {
  double lo = -kPi + 2e-16, hi = kPi - 2e-16;
  SpherixCircleInterval nearly_full(lo, hi);
  EXPECT_TRUE(nearly_full.Expanded(0).IsFull());
  // 1 + 1e-16 rounds to 1, so this is a single point, and even the smallest shrinking must empty
  // it.
  SpherixCircleInterval tiny(1, 1 + 1e-16);
  EXPECT_TRUE(tiny.Expanded(-1e-300).IsEmpty());
  EXPECT_TRUE(SpherixCircleInterval::Empty().Expanded(1).IsEmpty());
  // The full circle has no ends to move, so a negative margin leaves it whole.
  EXPECT_TRUE(SpherixCircleInterval::Full().Expanded(-1).IsFull());
  SpherixCircleInterval e = SpherixCircleInterval(3, -3).Expanded(0.1);
  EXPECT_NEAR(e.lo(), 2.9, 1e-15);
  EXPECT_NEAR(e.hi(), -2.9, 1e-15);
  SpherixCircleInterval s = SpherixCircleInterval(-1, 1).Expanded(-0.5);
  EXPECT_NEAR(s.lo(), -0.5, 0);
  EXPECT_NEAR(s.hi(), 0.5, 0);
  // A low end that lands on -pi is stored as pi.
  EXPECT_EQ(SpherixCircleInterval(-kPi + 1, 0).Expanded(1).lo(), kPi);
}

TEST(SpherixPlaneRectTest, AddRectAndExpanded) {
  SpherixPlaneRect r = SpherixPlaneRect::Empty();
  r.AddRect(SpherixPlaneRect(SpherixLineInterval(0, 1), SpherixLineInterval(2, 3)));
  // The axes grow separately: the empty y adds nothing, while x still widens to [-1, 1].
  r.AddRect(SpherixPlaneRect(SpherixLineInterval(-1, 0.5), SpherixLineInterval()));
  EXPECT_EQ(r.x(), SpherixLineInterval(-1, 1));
  EXPECT_EQ(r.y(), SpherixLineInterval(2, 3));
  EXPECT_TRUE(r.Contains(0, 2.5));
  EXPECT_FALSE(r.Contains(0, 1));
  // Only y shrinks past itself here, but one empty axis is enough to make the rectangle empty.
  EXPECT_TRUE(r.Expanded(0, -0.6).IsEmpty());
  EXPECT_EQ(r.Expanded(1, 1).x(), SpherixLineInterval(-2, 2));
}

TEST(SpherixLatLngTest, ConversionNormalizedDistance) {
  SpherixLatLng n = SpherixLatLng(2, 4).Normalized();
  // Latitude is clamped while longitude wraps: 2 drops to pi / 2, and 4 becomes about -2.28.
  EXPECT_EQ(n.lat(), kPiOver2);
  EXPECT_DOUBLE_EQ(n.lng(), 4 - 2 * kPi);
  EXPECT_EQ(SpherixLatLng(-2, 0).Normalized().lat(), -kPiOver2);
  SpherixLatLng ll(0.5, -1.2);
  SpherixLatLng back(ll.ToPoint());
  EXPECT_NEAR(back.lat(), 0.5, 1e-15);
  EXPECT_NEAR(back.lng(), -1.2, 1e-15);
  EXPECT_EQ(SpherixLatLng(SpherixPoint(0, 0, 1)).lat(), kPiOver2);
  EXPECT_DOUBLE_EQ(SpherixLatLng(0, 0).GetDistance(SpherixLatLng(0, kPi)).radians(), kPi);
  EXPECT_DOUBLE_EQ(SpherixLatLng(kPiOver2, 0).GetDistance(SpherixLatLng(-kPiOver2, 0)).radians(),
                   kPi);
  EXPECT_NEAR(SpherixLatLng(0, 0).GetDistance(SpherixLatLng(1e-9, 0)).radians(), 1e-9, 1e-24);
  // Rounding may push the haversine term past 1; asin is never given more.
  double d = SpherixLatLng(0.3, 0.1).GetDistance(SpherixLatLng(-0.3, 0.1 + kPi)).radians();
  EXPECT_FALSE(std::isnan(d));
  // Near 1 asin is so steep that an error of 1e-16 in its argument moves the result by about 1e-8,
  // hence the wide tolerance for these antipodal points.
  EXPECT_NEAR(d, kPi, 1e-7);
}

}  // namespace
