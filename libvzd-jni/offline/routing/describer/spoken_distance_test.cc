/*
 * Checks both converters against tables of distances placed around the rule thresholds, then the
 * NaN fallback and the choice of converter by unit system. ExpectCases carries the table tests and
 * compares the amount, the type written and the type returned. The converters are shared by the
 * whole process, so the tests must not rely on being the first to build them, and they can run in
 * any order.
 */
#include "offline/routing/describer/spoken_distance.h"

#include <math.h>

#include <limits>

#include "gtest/gtest.h"

namespace carmo_directions {
namespace {

using C = SpokenDistanceConverter;

// The input is in meters for the imperial table too, while the amount is in the unit that `type`
// implies.
struct Case {
  float meters;
  double amount;
  C::DistanceMessageType type;
};

void ExpectCases(const C* converter, const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // No rule yields -1, so an amount that Convert failed to write shows up even in rows that
    // expect the seeded type.
    double amount = -1;
    C::DistanceMessageType type = C::kMiles;
    const C::DistanceMessageType returned = converter->Convert(cases[i].meters, &amount, &type);
    EXPECT_EQ(cases[i].type, type) << cases[i].meters << " m";
    // Convert reports the type twice, through the pointer and as its result, and callers may use
    // either, so the two must agree.
    EXPECT_EQ(type, returned) << cases[i].meters << " m";
    EXPECT_DOUBLE_EQ(cases[i].amount, amount) << cases[i].meters << " m";
  }
}

TEST(SpokenDistanceTest, MetricRulesAtAndAroundEveryThreshold) {
  // Most thresholds have one row just below and one exactly on them, because a threshold belongs
  // to the next rule: 94.99 m gives 50 and 95 m gives 100. The last rows test rounding: 2499 m
  // gives 2, 2500 m gives 3, and 123456 m gives 123.
  const Case cases[] = {
      {0, 50, C::kMeters},          {40, 50, C::kMeters},
      {94.99f, 50, C::kMeters},     {95, 100, C::kMeters},
      {144.9f, 100, C::kMeters},    {145, 150, C::kMeters},
      {189.9f, 150, C::kMeters},    {190, 200, C::kMeters},
      {279.9f, 200, C::kMeters},    {280, 300, C::kMeters},
      {369.9f, 300, C::kMeters},    {370, 400, C::kMeters},
      {459.9f, 400, C::kMeters},    {460, 500, C::kMeters},
      {549.9f, 500, C::kMeters},    {550, 600, C::kMeters},
      {749.9f, 600, C::kMeters},    {750, 800, C::kMeters},
      {949.9f, 800, C::kMeters},    {950, 1, C::kKilometers},
      {1000, 1, C::kKilometers},    {1299.9f, 1, C::kKilometers},
      {1300, 1.5, C::kOneAndAHalfKilometers},
      {1600, 1.5, C::kOneAndAHalfKilometers},
      {1849.9f, 1.5, C::kOneAndAHalfKilometers},
      {1850, 2, C::kKilometers},    {2400, 2, C::kKilometers},
      {2499, 2, C::kKilometers},    {2500, 3, C::kKilometers},
      {2600, 3, C::kKilometers},    {123456, 123, C::kKilometers},
  };
  ExpectCases(C::ForUnitSystem(1), cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(SpokenDistanceTest, ImperialRulesAtAndAroundEveryThreshold) {
  // Products with this factor are rounded to float, so the rows in feet stay clear of the exact
  // threshold, mostly by a foot, and by a millimeter at 95 feet. From the quarter mile's upper end
  // on, the rows are whole meters on either side of the threshold.
  const float ft = 0.3048f;
  const Case cases[] = {
      {0, 50, C::kFeet},
      {94 * ft, 50, C::kFeet},
      {95 * ft + 0.001f, 100, C::kFeet},
      {144 * ft, 100, C::kFeet},
      {146 * ft, 150, C::kFeet},
      {191 * ft, 200, C::kFeet},
      {281 * ft, 300, C::kFeet},
      {371 * ft, 400, C::kFeet},
      {461 * ft, 500, C::kFeet},
      {551 * ft, 600, C::kFeet},
      {739 * ft, 600, C::kFeet},  // the 600-feet rule ends early
      {741 * ft, 800, C::kFeet},
      {949 * ft, 800, C::kFeet},
      {951 * ft, 1000, C::kFeet},
      {1299 * ft, 1000, C::kFeet},
      {1301 * ft, 0.25, C::kQuarterMile},
      {724, 0.25, C::kQuarterMile},   // 0.45 mi is 724.2 m
      {725, 0.5, C::kHalfMile},
      {1000, 0.5, C::kHalfMile},
      {1126, 0.5, C::kHalfMile},      // 0.7 mi is 1126.5 m
      {1127, 0.75, C::kThreeQuartersOfAMile},
      {1528, 0.75, C::kThreeQuartersOfAMile},  // 0.95 mi is 1528.9 m
      {1529, 1, C::kMiles},
      {2000, 1, C::kMiles},
      {2092, 1, C::kMiles},           // 1.3 mi is 2092.1472 m
      {2093, 1.5, C::kOneAndAHalfMiles},
      {2500, 1.5, C::kOneAndAHalfMiles},
      {2896, 1.5, C::kOneAndAHalfMiles},  // 1.8 mi is 2896.8 m
      {2897, 2, C::kMiles},
      {3000, 2, C::kMiles},
      {4023, 2, C::kMiles},           // 2.4998 mi
      {4024, 3, C::kMiles},           // 2.5003 mi: halves go up
  };
  ExpectCases(C::ForUnitSystem(2), cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(SpokenDistanceTest, NanMatchesNoRule) {
  for (int32_t system : {1, 2}) {
    // Seeded with values the fallback does not produce for NaN, so the checks below prove that
    // both outputs were written.
    double amount = 0;
    C::DistanceMessageType type = C::kFeet;
    EXPECT_EQ(C::kKilometers, C::ForUnitSystem(system)->Convert(
                                  std::numeric_limits<float>::quiet_NaN(), &amount, &type));
    EXPECT_EQ(C::kKilometers, type);
    // The fallback multiplies the distance by 0.001, which leaves NaN as NaN; the type is
    // kilometers for the imperial converter too.
    EXPECT_TRUE(isnan(amount));
  }
}

TEST(SpokenDistanceTest, UnitSystemPicksTheConverter) {
  const C* imperial = C::ForUnitSystem(2);
  const C* metric = C::ForUnitSystem(1);
  EXPECT_NE(imperial, metric);
  // 2 is the only value that selects imperial; zero, negative and larger numbers get the metric
  // converter.
  EXPECT_EQ(metric, C::ForUnitSystem(0));
  EXPECT_EQ(metric, C::ForUnitSystem(3));
  EXPECT_EQ(metric, C::ForUnitSystem(-1));
  // Asking again must return the same object, which shows that the table is not rebuilt per call.
  EXPECT_EQ(imperial, C::ForUnitSystem(2));
  double amount = 0;
  C::DistanceMessageType type = C::kMiles;
  // Zero lies below the first threshold of both tables, so the type alone tells which one
  // answered. `type` starts as miles and then holds meters, so each check sees a fresh write.
  metric->Convert(0, &amount, &type);
  EXPECT_EQ(C::kMeters, type);
  imperial->Convert(0, &amount, &type);
  EXPECT_EQ(C::kFeet, type);
}

}  // namespace
}  // namespace carmo_directions
