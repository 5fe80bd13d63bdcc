/*
 * Checks coverage, walks, bearings and turns on short polylines whose results can be worked out by
 * hand. Walks are compared exactly, since the result is one of the input points, while bearings
 * and turn angles get a tolerance. Tables of rows hold the cases for walks, bearings and turns,
 * and the cases without points follow each table on their own.
 */
#include "offline/routing/describer/path_geometry.h"

#include <math.h>

#include <vector>

#include "gtest/gtest.h"
#include "offline/routing/describer/describer_constants.h"
#include "offline/routing/search/rgraph_path.h"

namespace wendric {
namespace {

constexpr double kPi = 3.141592653589793;
// Radians per meter along a meridian.
constexpr double kPerMeter = 1 / 6371010.0;

TEST(PathGeometryTest, CoveredFraction) {
  carmo_vzd_offline::routing::RGraphPath one;
  one.Append(carmo_vzd_offline::routing::RGraphSegment());
  one.set_fractions(0.25, 0.75);
  EXPECT_DOUBLE_EQ(0.5, CoveredFraction(one, 0));
  // Of three segments the outer two lose one end each, 0.25 here, and the middle one stays whole.
  carmo_vzd_offline::routing::RGraphPath three;
  for (int i = 0; i < 3; ++i) three.Append(carmo_vzd_offline::routing::RGraphSegment());
  three.set_fractions(0.25, 0.75);
  EXPECT_DOUBLE_EQ(0.75, CoveredFraction(three, 0));
  EXPECT_DOUBLE_EQ(1.0, CoveredFraction(three, 1));
  EXPECT_DOUBLE_EQ(0.75, CoveredFraction(three, 2));
}

TEST(PathGeometryTest, WalkAlongPolyline) {
  // 6.37101 m legs north from the equator
  const std::vector<LatLngRadians> north = {{0, 0}, {1e-6, 0}, {2e-6, 0}, {3e-6, 0}};
  struct Row {
    int direction;
    double meters;
    int index;
  };
  // The distances lie around the ends of the legs: 6.37101 is reached at index 1, while 6.372 is
  // just beyond it and needs a second leg. Backwards, 10 m takes two legs from index 3 to index 1.
  const Row rows[] = {{1, 0, 0},     {1, 6.0, 1},   {1, 6.37101, 1}, {1, 6.372, 2},  {1, 10.0, 2},
                      {1, 100.0, 3}, {-1, 10.0, 1}, {-1, 1.0, 2},    {-1, 100.0, 0}, {-1, 0, 3}};
  for (const Row& r : rows) {
    EXPECT_EQ(north[r.index], WalkAlongPolyline(north, r.direction, r.meters))
        << r.direction << " " << r.meters;
  }
  // east at 60 degrees: legs count half, scaled by the start's latitude
  const double lat = kPi / 3;
  const std::vector<LatLngRadians> east = {{lat, 0}, {lat, 1e-6}, {lat, 2e-6}, {lat, 3e-6}};
  // A leg here is about 3.19 m, so 5 m takes two legs and 3 m takes one. Without the cosine a leg
  // would be 6.37 m and the first walk would stop at index 1.
  EXPECT_EQ(east[2], WalkAlongPolyline(east, 1, 5.0));
  EXPECT_EQ(east[1], WalkAlongPolyline(east, 1, 3.0));
  EXPECT_EQ(LatLngRadians(0, 0), WalkAlongPolyline({}, 1, 10.0));
  const std::vector<LatLngRadians> single = {{0.5, 0.25}};
  EXPECT_EQ(single[0], WalkAlongPolyline(single, -1, 10.0));
}

TEST(PathGeometryTest, Bearings) {
  // on the equator, so that east is a great circle
  const LatLngRadians origin = {0, 0.2};
  struct Row {
    double dlat;
    double dlng;
    double bearing;
  };
  const Row rows[] = {{1e-4, 0, 0},
                      {0, 1e-4, kPi / 2},
                      {-1e-4, 0, kPi},
                      {0, -1e-4, -kPi / 2},
                      {1e-4, 1e-4, kPi / 4}};
  for (const Row& r : rows) {
    const double bearing = Bearing(origin, {origin.first + r.dlat, origin.second + r.dlng});
    EXPECT_GT(bearing, -kPi);
    EXPECT_LE(bearing, kPi);
    // Due south may come out near either end of the range, so the difference is taken modulo a
    // full turn; otherwise values close to pi and -pi would seem far apart.
    EXPECT_NEAR(0, remainder(r.bearing - bearing, 2 * kPi), 1e-6) << r.dlat << " " << r.dlng;
  }
  EXPECT_EQ(kNoBearing, InitialBearing({}));
  // the first 10 m go east, the rest north
  const std::vector<LatLngRadians> bend = {{0, 0}, {0, 1e-6}, {0, 2e-6}, {1e-3, 2e-6}};
  // Two legs east make 12.7 m, so the walk stops at the corner and the long leg north has no part
  // in the bearing.
  EXPECT_NEAR(kPi / 2, InitialBearing(bend), 1e-9);
}

TEST(PathGeometryTest, TurnAngles) {
  const double m = kPerMeter;
  // Heads due north and ends at the origin. Its points are 50 m apart, so the walk back over 10 m
  // stops at the middle one.
  const std::vector<LatLngRadians> in = {{-100 * m, 0}, {-50 * m, 0}, {0, 0}};
  struct Row {
    const char* label;
    std::vector<LatLngRadians> out;
    double degrees;
  };
  // With an incoming bearing of 0, an outgoing road that meets the end turns by minus its own
  // bearing. The two reversals differ in sign: the direct one is normalized to 180, while the one
  // through the leg adds -90 twice.
  const Row rows[] = {
      {"straight", {{0, 0}, {100 * m, 0}}, 0},
      {"right", {{0, 0}, {0, 100 * m}}, -90},
      {"left", {{0, 0}, {0, -100 * m}}, 90},
      {"back", {{0, 0}, {-100 * m, 0}}, 180},
      {"slight left", {{0, 0}, {100 * m, -100 * m * tan(10 * kPi / 180)}}, 10},
      // the outgoing road starts 20 m east: through the connecting leg
      {"apart, north", {{0, 20 * m}, {100 * m, 20 * m}}, 0},
      {"apart, east", {{0, 20 * m}, {0, 120 * m}}, -90},
      {"apart, back", {{0, 20 * m}, {-100 * m, 20 * m}}, -180},
      // within 1e-15: the same point
      {"touching", {{1e-16, 0}, {1e-16, 100 * m}}, -90},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(r.degrees, TurnAngleDegrees(in, r.out), 1e-4) << r.label;
  }
  EXPECT_EQ(NoTurnAngleDegrees(), TurnAngleDegrees({}, rows[0].out));
  EXPECT_EQ(NoTurnAngleDegrees(), TurnAngleDegrees(in, {}));
  EXPECT_EQ(kNoBearing * 57.29577951308232, NoTurnAngleDegrees());
}

}  // namespace
}  // namespace wendric
