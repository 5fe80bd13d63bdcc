/*
 * Tests the edge functions, the crosser and the rectangle bounder with hand-worked cases and then
 * with random ones. The fixed cases lie mostly on the equator, where the expected angles can be
 * read off the coordinates. The random tests compare two routes to one answer: a chained crosser
 * against fresh ones, and interpolated points against the bound of their edge.
 */
#include "util/geometry/spherix_edge.h"

#include <cmath>
#include <random>

#include "gtest/gtest.h"
#include "util/geometry/spherix_latlng.h"

namespace {

using spherix_const::kDblEpsilon;
using spherix_const::kPiOver2;

SpherixPoint FromDegrees(double lat, double lng) {
  return SpherixLatLng::FromDegrees(lat, lng).ToPoint();
}

TEST(SpherixEdgeTest, ChordDistance) {
  // The edge is a quarter of the equator with its normal along the z axis, so the distance from a
  // point above its interior is simply the latitude.
  SpherixPoint a(1, 0, 0), b(0, 1, 0);
  struct Case {
    SpherixPoint x;
    double want_radians;
  } cases[] = {
      {a, 0},
      {b, 0},
      {SpherixPoint(0, 0, 1), kPiOver2},
      {FromDegrees(10, 45), 10 / spherix_const::kDegreesPerRadian},  // interior
      {FromDegrees(0, -30), 30 / spherix_const::kDegreesPerRadian},  // nearer endpoint a
      {FromDegrees(-20, 120), SpherixPoint::Angle(FromDegrees(-20, 120), b)},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SpherixEdge::GetDistance(c.x, a, b).radians(), c.want_radians, 1e-14) << c.x;
  }
  // The antipode of a degenerate edge is a straight angle away.
  EXPECT_EQ(SpherixEdge::GetChordDistance(-a, a, a).length2(), 4);
  EXPECT_EQ(SpherixEdge::GetChordDistance(a, a, a).length2(), 0);
}

TEST(SpherixEdgeTest, ClosestPoint) {
  SpherixPoint a(1, 0, 0), b(0, 1, 0);
  // Longitude 100 lies beyond b at 90, so the projection falls off the edge and b itself is
  // returned, exactly.
  EXPECT_EQ(SpherixEdge::GetClosestPoint(FromDegrees(5, 100), a, b), b);
  // Equidistant from both ends and outside the wedge: a.
  EXPECT_EQ(SpherixEdge::GetClosestPoint(FromDegrees(0, -135), a, b), a);
  // Projecting onto the equator's plane drops z and keeps the longitude, so (10, 30) must land on
  // (0, 30).
  SpherixPoint c = SpherixEdge::GetClosestPoint(FromDegrees(10, 30), a, b);
  EXPECT_NEAR(c.z, 0, 1e-16);
  EXPECT_NEAR(SpherixLatLng(c).lng(), 30 / spherix_const::kDegreesPerRadian, 1e-15);
}

TEST(SpherixEdgeTest, InterpolateAtDistance) {
  SpherixPoint a = FromDegrees(10, 20), b = FromDegrees(-5, 33);
  // With distance zero the sine term vanishes and the cosine is 1, so the comparison can be exact.
  EXPECT_EQ(SpherixEdge::InterpolateAtDistance(SpherixAngle(0), a, b), a.Normalize());
  double length = SpherixPoint::Angle(a, b);
  SpherixPoint end = SpherixEdge::InterpolateAtDistance(SpherixAngle(length), a, b);
  EXPECT_LT(SpherixPoint::Angle(end, b), 1e-15);
  SpherixPoint mid = SpherixEdge::InterpolateAtDistance(SpherixAngle(0.5 * length), a, b);
  EXPECT_NEAR(SpherixPoint::Angle(a, mid), 0.5 * length, 1e-15);
  // The two ends coincide, so the direction is arbitrary, but the result must still be a unit
  // vector and not NaN.
  EXPECT_TRUE(SpherixPoint::IsUnitLength(SpherixEdge::InterpolateAtDistance(SpherixAngle(1), a, a)));
}

TEST(SpherixEdgeCrosserTest, Cases) {
  // AB runs along the equator from -10 to 10 degrees, so the sign of a latitude tells the side of
  // the edge.
  SpherixPoint a = FromDegrees(0, -10), b = FromDegrees(0, 10);
  struct Case {
    SpherixPoint c, d;
    int want;
  } cases[] = {
      {FromDegrees(-5, 0), FromDegrees(5, 0), 1},     // proper crossing
      {FromDegrees(5, 0), FromDegrees(-5, 0), 1},
      {FromDegrees(5, 0), FromDegrees(6, 3), -1},     // same side
      {a, FromDegrees(5, 0), 0},                      // shared vertex a
      {FromDegrees(5, 0), b, 0},                      // shared vertex b
      {FromDegrees(0, 20), FromDegrees(0, 30), -1},   // same great circle beyond b
      {FromDegrees(-5, 20), FromDegrees(5, 20), -1},  // crosses the circle outside ab
      {FromDegrees(0, 0), FromDegrees(5, 5), 2},      // c exactly on ab: perturbed
  };
  for (const Case& c : cases) {
    SpherixEdgeCrosser crosser(&a, &b, &c.c);
    int sign = crosser.CrossingSign(&c.d);
    // A want of 2 is no return value; it marks the case whose sign is not predicted, only required
    // to be nonzero and the same in both directions.
    if (c.want == 2) {
      EXPECT_NE(sign, 0);  // the perturbation decides, never "shared vertex"
    } else {
      EXPECT_EQ(sign, c.want) << c.c << c.d;
    }
    // The reverse direction of CD gives the same answer.
    SpherixEdgeCrosser reverse(&a, &b, &c.d);
    // Reversing CD swaps which point is handled by the constructor and which by the call, so both
    // paths have to agree.
    EXPECT_EQ(reverse.CrossingSign(&c.c), sign) << c.c << c.d;
  }
}

TEST(SpherixEdgeCrosserTest, ChainAgainstPairwise) {
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> lat(-20, 20), lng(-30, 30);
  SpherixPoint a = FromDegrees(0, -10), b = FromDegrees(3, 12);
  std::vector<SpherixPoint> chain;
  for (int n = 0; n < 300; ++n) chain.push_back(FromDegrees(lat(rng), lng(rng)));
  SpherixEdgeCrosser crosser(&a, &b, &chain[0]);
  int crossings = 0;
  for (size_t i = 1; i < chain.size(); ++i) {
    int chained = crosser.CrossingSign(&chain[i]);
    // The chained crosser reuses the sign left by the previous call, while this one works out C's
    // orientation afresh. A wrong carry-over of c_ or acb_ would show up as a difference.
    SpherixEdgeCrosser single(&a, &b, &chain[i - 1]);
    EXPECT_EQ(chained, single.CrossingSign(&chain[i]));
    crossings += chained == 1;
  }
  // Guards against a chain that never meets AB, for which the comparison would cover only the
  // negative results.
  EXPECT_GT(crossings, 0);
}

TEST(SpherixRectBounderTest, Bounds) {
  SpherixRectBounder single;
  SpherixPoint p = FromDegrees(10, 20);
  single.AddPoint(p);
  SpherixLatLngRect r = single.GetBound();
  SpherixLatLng ll(p);
  // A lone point gets just the margin that GetBound adds: two epsilons on each side in latitude
  // and nothing in longitude.
  EXPECT_EQ(r.lat_lo(), ll.lat() - 2 * kDblEpsilon);
  EXPECT_EQ(r.lat_hi(), ll.lat() + 2 * kDblEpsilon);
  EXPECT_EQ(r.lng_lo(), ll.lng());
  // An edge between two points at 40 degrees that passes near the pole.
  SpherixRectBounder over;
  over.AddPoint(FromDegrees(40, 0));
  over.AddPoint(FromDegrees(40, 170));
  SpherixLatLngRect o = over.GetBound();
  // The great circle through these points peaks near 84.1 degrees, so a bound built from the
  // endpoints alone would stop at 40 and fail.
  EXPECT_GT(o.lat_hi(), 80 / spherix_const::kDegreesPerRadian);
  // Both ends have the same latitude, so the edge is highest at its midpoint, the normalized sum.
  SpherixPoint top = (FromDegrees(40, 0) + FromDegrees(40, 170)).Normalize();
  EXPECT_TRUE(o.Contains(top));
  SpherixRectBounder anti;
  anti.AddPoint(SpherixPoint(1, 0, 0));
  // The cross product has a length of about 2e-20, far below the bounder's threshold, and the dot
  // product is negative, so the antipodal branch runs.
  anti.AddPoint(SpherixPoint(-1, 0, 1e-20).Normalize());
  EXPECT_TRUE(anti.GetBound().lng().IsFull());
  // The margin added by GetBound must not push the latitude past the pole.
  EXPECT_EQ(anti.GetBound().lat_hi(), kPiOver2);
  // Every interpolated point of random edges is inside the bound.
  std::mt19937_64 rng(21);
  std::normal_distribution<double> g;
  for (int n = 0; n < 100; ++n) {
    // Normalizing three independent Gaussian values gives directions spread evenly over the
    // sphere.
    SpherixPoint a = SpherixPoint(g(rng), g(rng), g(rng)).Normalize();
    SpherixPoint b = SpherixPoint(g(rng), g(rng), g(rng)).Normalize();
    SpherixRectBounder bounder;
    bounder.AddPoint(a);
    bounder.AddPoint(b);
    SpherixLatLngRect bound = bounder.GetBound();
    double length = SpherixPoint::Angle(a, b);
    EXPECT_TRUE(bound.Contains(a));
    EXPECT_TRUE(bound.Contains(b));
    // Steps 1 to 19 of 20 are interior points, where an edge can rise above both ends; the ends
    // themselves are checked above.
    for (int k = 1; k < 20; ++k) {
      SpherixPoint q = SpherixEdge::InterpolateAtDistance(SpherixAngle(length * k / 20), a, b);
      EXPECT_TRUE(bound.Contains(q)) << a << b << k;
    }
  }
}

}  // namespace
