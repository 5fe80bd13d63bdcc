/*
 * Drives the polyline writer and readers with literal points and compares both the stored
 * differences and the points read back. A table of cases is run by a single test through the
 * writer, the reader and a trip over the wire. The other tests cover return values, exact bytes,
 * lists of unequal length, extreme differences, continued writing and field 4.
 */
#include "wireless/qestral/proto/compact_polyline.h"

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace vzd {
namespace directions {

// Readable failure output.
void PrintTo(const PolylinePointE7& p, std::ostream* os) {
  *os << "(" << p.lat_e7 << ", " << p.lng_e7 << ")";
}

namespace {

using ::testing::ElementsAreArray;

// The ends of the 32-bit range lie beyond half a turn, so as longitudes they come back changed:
// 2147483647 - 3600000000 = -1452516353.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A point handed to the writer, in degrees or in units of 1e-7 degree.
struct Input {
  double lat;
  double lng;
  // Chooses the entry point: true goes through AddDegrees and its rounding, false through AddE7.
  bool degrees;
};
Input Deg(double lat, double lng) { return {lat, lng, true}; }
// A double holds any 32-bit integer exactly, so the cast back in the test restores the same
// number.
Input E7(int32_t lat, int32_t lng) { return {double(lat), double(lng), false}; }

// One row of the table. With the stored differences listed beside the points, a mistake that
// writer and reader share still shows.
struct Case {
  const char* name;
  std::vector<Input> inputs;
  // What the writer stores.
  std::vector<int32_t> lat_deltas;
  std::vector<int32_t> lng_deltas;
  // What the reader gives back, as (lat, lng) pairs.
  std::vector<PolylinePointE7> points;
};

// In the rounding case the last longitude, 1799999999.5 units, goes to the even 1800000000. Its
// difference from -4 is 1800000004, over the limit, and is stored as 1800000004 - 3600000000 =
// -1799999996.
std::vector<Case> Cases() {
  // A first point is stored unwrapped, so the -180 degree case keeps -1800000000 in the list while
  // the reader returns 1800000000. Latitudes wrap at 32 bits instead: from the lowest to the
  // highest value the difference 4294967295 becomes -1.
  return {
      {"empty", {}, {}, {}, {}},
      {"first point as its value, then differences",
       {E7(100, 200), E7(130, 150), E7(-20, 150)},
       {100, 30, -150},
       {200, -50, 0},
       {{100, 200}, {130, 150}, {-20, 150}}},
      {"degrees round to the nearest unit, halves to even",
       {Deg(2.5e-7, 1.5e-7), Deg(45.00000005, -3.5e-7), Deg(1.00000025, 179.99999995)},
       {2, 450000000 - 2, 10000002 - 450000000},
       {2, -6, -1799999996},
       {{2, 2}, {450000000, -4}, {10000002, 1800000000}}},
      {"eastward across the antimeridian is a short step",
       {Deg(0, 179.9999999), Deg(0, -179.9999999)},
       {0, 0},
       {1799999999, 2},
       {{0, 1799999999}, {0, -1799999999}}},
      {"westward across the antimeridian is a short step",
       {E7(0, -1799999999), E7(0, 1799999999)},
       {0, 0},
       {-1799999999, -2},
       {{0, -1799999999}, {0, 1799999999}}},
      {"-180 degrees reads back as 180 degrees",
       {E7(5, -1800000000), E7(6, -1799999999)},
       {5, 1},
       {-1800000000, 1},
       {{5, 1800000000}, {6, -1799999999}}},
      {"the same meridian on both sides is a repeated point",
       {E7(7, 1800000000), E7(7, -1800000000), E7(8, -1800000000)},
       {7, 1},
       {1800000000, 0},
       {{7, 1800000000}, {8, 1800000000}}},
      {"longitude difference of the widest 32-bit values does not overflow",
       {E7(0, kMax), E7(0, kMin), E7(0, kMax)},
       {0, 0, 0},
       {kMax, -694967295, 694967295},
       {{0, -1452516353}, {0, 1452516352}, {0, -1452516353}}},
      {"saturated degrees are the widest 32-bit values",
       {Deg(1, 500), Deg(1, -500)},
       {10000000, 0},
       {kMax, -694967295},
       {{10000000, -1452516353}, {10000000, 1452516352}}},
      {"latitude differences wrap in 32 bits and round-trip",
       {E7(kMin, 0), E7(kMax, 0), E7(kMin, 0)},
       {kMin, -1, 1},
       {0, 0, 0},
       {{kMin, 0}, {kMax, 0}, {kMin, 0}}},
      {"repeated points are skipped",
       {E7(1, 1), E7(1, 1), E7(2, 1), E7(2, 1), E7(2, 1)},
       {1, 1},
       {1, 0},
       {{1, 1}, {2, 1}}},
      {"a point repeating an earlier, not the previous, one is kept",
       {E7(1, 1), E7(2, 2), E7(1, 1)},
       {1, 1, -1},
       {1, 1, -1},
       {{1, 1}, {2, 2}, {1, 1}}},
      {"NaN degrees are 0",
       {Deg(std::numeric_limits<double>::quiet_NaN(), 3e-7), Deg(0, 3e-7)},
       {0},
       {3},
       {{0, 3}}},
  };
}

TEST(CompactPolylineTest, WritesAndReadsEveryCase) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    CompactPolylineProto polyline;
    // Message and writer are new for each case, so no previous point carries over from the case
    // before.
    CompactPolylineWriter writer(&polyline);
    for (const Input& in : c.inputs) {
      if (in.degrees) {
        writer.AddDegrees(in.lat, in.lng);
      } else {
        writer.AddE7(static_cast<int32_t>(in.lat), static_cast<int32_t>(in.lng));
      }
    }
    EXPECT_THAT(std::vector<int32_t>(polyline.lat_deltas_e7().begin(), polyline.lat_deltas_e7().end()),
                ElementsAreArray(c.lat_deltas));
    EXPECT_THAT(std::vector<int32_t>(polyline.lng_deltas_e7().begin(), polyline.lng_deltas_e7().end()),
                ElementsAreArray(c.lng_deltas));
    EXPECT_THAT(ReadCompactPolyline(polyline), ElementsAreArray(c.points));

    // The same values through the wire.
    CompactPolylineProto parsed;
    ASSERT_TRUE(parsed.ParseFromString(polyline.SerializeAsString()));
    EXPECT_THAT(ReadCompactPolyline(parsed), ElementsAreArray(c.points));
  }
}

TEST(CompactPolylineTest, AddTellsWhetherThePointWasWritten) {
  CompactPolylineProto polyline;
  CompactPolylineWriter writer(&polyline);
  EXPECT_TRUE(writer.AddE7(0, 0));  // the first point is written even at 0, 0
  EXPECT_FALSE(writer.AddE7(0, 0));
  // One unit is the smallest step that makes a new point.
  EXPECT_TRUE(writer.AddDegrees(0, 1e-7));
  EXPECT_FALSE(writer.AddDegrees(0.4e-7, 1.4e-7));  // rounds to the same point
  EXPECT_EQ(CompactPolylinePointCount(polyline), 2);
}

TEST(CompactPolylineTest, PackedWireFormOfTheAntimeridianStep) {
  CompactPolylineProto polyline;
  CompactPolylineWriter writer(&polyline);
  writer.AddDegrees(0, 179.9999999);
  writer.AddDegrees(0, -179.9999999);
  // Field 1: packed {0, 0}; field 2: packed zigzag {3599999998, 4}.
  const std::string expected("\x0a\x02\x00\x00"
                             "\x12\x06\xfe\xc7\xce\xb4\x0d\x04",
                             12);
  // Field 1 takes four bytes and field 2 eight: a key, the length 6, five bytes for 3599999998 and
  // one for 4.
  EXPECT_EQ(polyline.SerializeAsString(), expected);
}

TEST(CompactPolylineTest, TheShorterListDecidesThePointCount) {
  CompactPolylineProto polyline;
  for (int32_t v : {10, 20, 30}) polyline.add_lat_deltas_e7(v);
  for (int32_t v : {1, 2}) polyline.add_lng_deltas_e7(v);
  EXPECT_EQ(CompactPolylinePointCount(polyline), 2);
  // The latitude difference 30 has no partner and is ignored; the second point is 10 + 20 and 1 +
  // 2.
  EXPECT_THAT(ReadCompactPolyline(polyline),
              ElementsAreArray(std::vector<PolylinePointE7>{{10, 1}, {30, 3}}));

  // The vector starts with a point in it, so that the empty result below proves the clearing.
  std::vector<PolylinePointE7> whole{{9, 9}};
  EXPECT_FALSE(ReadWholeCompactPolyline(polyline, &whole));
  EXPECT_TRUE(whole.empty());

  // The missing longitude difference makes the lists equal, and the same message is now accepted
  // with a third point.
  polyline.add_lng_deltas_e7(3);
  ASSERT_TRUE(ReadWholeCompactPolyline(polyline, &whole));
  EXPECT_THAT(whole, ElementsAreArray(std::vector<PolylinePointE7>{{10, 1}, {30, 3}, {60, 6}}));
}

TEST(CompactPolylineTest, HostileDeltasKeepTheLongitudeInRange) {
  CompactPolylineProto polyline;
  for (int i = 0; i < 64; ++i) {
    polyline.add_lat_deltas_e7(kMax);
    // The longitude starts at 2147483647 - 3600000000 = -1452516353 and then goes to -1452516353 -
    // 2147483648 + 3600000000 = -1, so both directions of wrapping are used. The latitude passes
    // 32 bits at the second point and wraps to -2.
    polyline.add_lng_deltas_e7(i % 2 ? kMin : kMax);
  }
  for (const PolylinePointE7& p : ReadCompactPolyline(polyline)) {
    EXPECT_GE(p.lng_e7, -1799999999);
    EXPECT_LE(p.lng_e7, 1800000000);
  }
}

TEST(CompactPolylineTest, WriterContinuesAfterTheLastPoint) {
  CompactPolylineProto polyline;
  {
    // This writer is gone before the next one starts, so the next can learn the last point only
    // from the message.
    CompactPolylineWriter first(&polyline);
    first.AddE7(10, 1799999990);
    // Crosses the antimeridian, stored as a step of 20 units; replaying it has to end at
    // -1799999990 for the repeat below to be noticed.
    first.AddE7(20, -1799999990);
  }
  // An unmatched latitude value is dropped so that new points line up.
  polyline.add_lat_deltas_e7(555);
  CompactPolylineWriter next(&polyline);
  EXPECT_FALSE(next.AddE7(20, -1799999990));  // repeats the last point
  EXPECT_TRUE(next.AddE7(25, -1799999980));
  EXPECT_THAT(ReadCompactPolyline(polyline),
              ElementsAreArray(std::vector<PolylinePointE7>{
                  {10, 1799999990}, {20, -1799999990}, {25, -1799999980}}));
  // Left in place, the 555 would have been read as the third latitude difference, ahead of the 5
  // that leads to 25.
  EXPECT_EQ(polyline.lat_deltas_e7_size(), polyline.lng_deltas_e7_size());
}

TEST(CompactPolylineTest, DegreesOfAPoint) {
  const PolylinePointE7 p{-123456789, 1800000000};
  // Both sides do the same multiplication, so the doubles can be compared exactly.
  EXPECT_EQ(p.lat_degrees(), -123456789 * 1e-7);
  EXPECT_EQ(p.lng_degrees(), 1800000000 * 1e-7);
}

TEST(CompactPolylineTest, StartingADescribedPolylineRaisesFieldFourTo48) {
  CompactPolylineProto polyline;
  StartDescribedPolyline(&polyline);
  EXPECT_TRUE(polyline.has_value_4());
  EXPECT_EQ(polyline.value_4(), 48);
  polyline.set_value_4(60);
  StartDescribedPolyline(&polyline);
  EXPECT_EQ(polyline.value_4(), 60);
  // A set value below the minimum is raised just like an unset one.
  polyline.set_value_4(-5);
  StartDescribedPolyline(&polyline);
  EXPECT_EQ(polyline.value_4(), 48);
}

}  // namespace
}  // namespace directions
}  // namespace vzd
