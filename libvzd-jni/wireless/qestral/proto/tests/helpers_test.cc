// Coordinate rounding and the feature-id text.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "wireless/qestral/proto/coordinate_rounding.h"
#include "wireless/qestral/proto/feature_id_text.h"

namespace vzd {
namespace {

// 12.34567885 scales to 123456788.5 and goes down to the even 123456788, where rounding halves
// away from zero would give 123456789. 1.23456789 scales to 12345678.9, no tie, and simply goes to
// the nearest unit.
TEST(CoordinateRoundingTest, DegreesToE7RoundsHalvesToEven) {
  struct Case {
    double degrees;
    int32_t e7;
  } cases[] = {
      {-45.0, -450000000},
      {120.0, 1200000000},
      {0.00000005, 0},    // 0.5 units: to the even 0
      {0.00000015, 2},    // 1.5 units: to the even 2
      {-0.00000025, -2},  // -2.5 units: to the even -2
      {0.00000035, 4},    // 3.5 units: to the even 4
      {12.34567885, 123456788},
      {1.23456789, 12345679},
      {-0.0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DegreesToE7(c.degrees), c.e7) << c.degrees;
}

TEST(CoordinateRoundingTest, DegreesToE6RoundsHalvesToEven) {
  EXPECT_EQ(DegreesToE6(48.2082), 48208200);
  EXPECT_EQ(DegreesToE6(-16.3738), -16373800);
  EXPECT_EQ(DegreesToE6(0.0000005), 0);   // 0.5 units: to the even 0
  EXPECT_EQ(DegreesToE6(0.0000015), 2);   // 1.5 units: to the even 2
  EXPECT_EQ(DegreesToE6(-0.0000025), -2);
  // NaN comes back as 0, which is also a valid coordinate, so the result alone can't tell a caller
  // that the input was NaN.
  EXPECT_EQ(DegreesToE6(std::numeric_limits<double>::quiet_NaN()), 0);
  // 1e300 times 1e6 is still a finite double but far beyond int32_t. Casting such a value is
  // undefined in C++, so the limit has to apply before the conversion.
  EXPECT_EQ(DegreesToE6(1e300), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(DegreesToE6(-1e300), std::numeric_limits<int32_t>::min());
}

TEST(CoordinateRoundingTest, RadiansToE6MultipliesInOrderAndRoundsHalvesToEven) {
  EXPECT_EQ(RadiansToE6(0.0), 0);
  // 57295779.51 rounds up to 57295780; truncation would lose the last unit.
  EXPECT_EQ(RadiansToE6(1.0), 57295780);
  EXPECT_EQ(RadiansToE6(-1.0), -57295780);
  // Half a millionth exactly: halves go to even.
  const double half = 0.5 / 1000000.0 / 57.29577951308232;
  // Dividing by 1000000 and then by the degrees factor is undone by multiplying by the factor
  // first and by 1000000 last.
  EXPECT_EQ(RadiansToE6(half), 0);
  EXPECT_EQ(RadiansToE6(3 * half), 2);
  EXPECT_EQ(RadiansToE6(M_PI / 4), 45000000);
}

TEST(CoordinateRoundingTest, RoundingIgnoresTheCallersRoundingMode) {
  const int saved = std::fegetround();
  std::fesetround(FE_UPWARD);
  // Rounding upward would turn 0.5 into 1, so this line exposes a dependence on the current mode;
  // -2.5 becomes -2 either way.
  EXPECT_EQ(DegreesToE7(0.00000005), 0);
  EXPECT_EQ(DegreesToE7(-0.00000025), -2);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // The checks above are EXPECTs, so a failure still reaches this restore and later tests don't
  // inherit upward rounding.
  std::fesetround(saved);
}

TEST(CoordinateRoundingTest, NanAndOutOfRangeValuesAreSafe) {
  EXPECT_EQ(DegreesToE7(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(DegreesToE7(1e300), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(DegreesToE7(-1e300), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RadiansToE6(std::numeric_limits<double>::infinity()),
            std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RadiansToE6(-std::numeric_limits<double>::infinity()),
            std::numeric_limits<int32_t>::min());
}

TEST(CoordinateRoundingTest, E7ToRadiansScalesThenConverts) {
  EXPECT_EQ(E7ToRadians(0), 0.0);
  // The exact comparison repeats the order of the multiplications, since another grouping could
  // differ in the last bit.
  EXPECT_EQ(E7ToRadians(1800000000), 1800000000.0 * 1e-7 * (M_PI / 180.0));
  EXPECT_NEAR(E7ToRadians(-900000000), -M_PI / 2, 1e-15);
}

TEST(FeatureIdTextTest, WritesLowerCaseHexWithoutLeadingZeros) {
  EXPECT_EQ(FeatureIdText(255), "0x0:0xff");
  EXPECT_EQ(FeatureIdText(0), "0x0:0x0");
  EXPECT_EQ(FeatureIdText(0xABCDEF0123456789ull), "0x0:0xabcdef0123456789");
  EXPECT_EQ(FeatureIdText(UINT64_MAX), "0x0:0xffffffffffffffff");
}

TEST(FeatureIdTextTest, ParsesBothNumbers) {
  struct Case {
    const char* text;
    uint64_t high;
    uint64_t low;
  } cases[] = {
      {"0x0:0x1f", 0, 31},
      {"12:34", 12, 34},
      {"010:0x10", 8, 16},
      {"0x0:0xffffffffffffffff", 0, UINT64_MAX},
      {"0X1:0XAB", 1, 0xab},
  };
  for (const Case& c : cases) {
    // No case expects 99, so an output left unwritten shows up as a mismatch.
    uint64_t high = 99, low = 99;
    EXPECT_TRUE(ParseFeatureIdText(c.text, &high, &low)) << c.text;
    EXPECT_EQ(high, c.high) << c.text;
    EXPECT_EQ(low, c.low) << c.text;
  }
  // Ids written by FeatureIdText must read back unchanged, including those with the top bit set,
  // which a signed parse would not hold.
  for (uint64_t id : {uint64_t{0}, uint64_t{255}, UINT64_MAX, uint64_t{0x8000000000000000ull}}) {
    uint64_t high = 9, low = 9;
    ASSERT_TRUE(ParseFeatureIdText(FeatureIdText(id), &high, &low));
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, id);
  }
}

TEST(FeatureIdTextTest, RefusesMalformedText) {
  // 0x10000000000000000 is 2^64, one past the largest uint64_t, and must be refused, not wrapped
  // to 0. In "08:1" the leading 0 selects octal, where 8 is no digit. The explicit length 4 keeps
  // the trailing NUL in the string.
  const std::string cases[] = {
      "",          ":",           "12:",          ":34",         "1x:2",
      "12",        "0x0:0x",      "0x0:0xfg",     "-1:2",        "1:-2",
      " 1:2",      "1: 2",        "1:2 ",         "0x0:0x10000000000000000",
      "08:1",      std::string("1:2\0", 4),        "1:2:3",
  };
  for (const std::string& text : cases) {
    uint64_t high = 7, low = 7;
    EXPECT_FALSE(ParseFeatureIdText(text, &high, &low)) << text;
    // Both outputs become 0 on failure, even for "12:", whose first number is well formed.
    EXPECT_EQ(high, 0u) << text;
    EXPECT_EQ(low, 0u) << text;
  }
}

}  // namespace
}  // namespace vzd
