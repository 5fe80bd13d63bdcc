/*
 * Checks area codes from validity through encoding, decoding and completion to query results,
 * against fixed codes and positions. The cell 5HV7MM3H+QH, which holds -12.3456, 45.6789, returns
 * in several tests in padded, short, lower-case and finer forms, so that the functions are checked
 * against one another. The helpers take degrees and convert them, because the functions under test
 * work in radians while the places they fill hold degrees.
 */
#include "offline/search/query/area_code.h"

#include <cmath>
#include <string>

#include "gtest/gtest.h"
#include "shared/viewport/camera_generator_impl.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr double kRad = 0.017453292519943295;

SpherixLatLng Degrees(double lat, double lng) { return SpherixLatLng(lat * kRad, lng * kRad); }

// The default length repeats that of AreaCodeEncode, so calls without a length test ten-digit
// codes.
std::string Encode(double lat, double lng, int length = 10) { return AreaCodeEncode(Degrees(lat, lng), length); }

TEST(AreaCodeTest, Validity) {
  const struct {
    const char* code;
    bool valid, short_code, full;
  } cases[] = {
      {"6FG22222+22", true, false, true},
      {"6fg22222+22", true, false, true},   // any case
      {"6FG22222+", true, false, true},
      {"6FG22222+222", true, false, true},
      {"MM3H+QH", true, true, false},
      {"22+", true, true, false},
      {"5HV7MM00+", true, false, true},     // padded
      {"5HV70000+", true, false, true},
      {"5H000000+", true, false, true},
      {"5HV7MM00+QH", false, false, false},  // nothing may follow padding
      {"5HV7M000+", false, false, false},    // padding at an odd position
      {"5000000+", false, false, false},
      {"5HV7MM0+", false, false, false},
      {"", false, false, false},
      {"+", false, false, false},
      {"6FG22222", false, false, false},     // no separator
      {"6FG2+22+22", false, false, false},   // two
      {"6FG2222+22", false, false, false},   // odd position
      {"6FG2222222+22", false, false, false},  // after 8
      {"6FG22222+2", false, false, false},   // one character after it
      {"6FG22222+2222222222222222222222222", false, false, false},  // 25 after it
      {"6FG22222+222222222222222222222222", true, false, true},     // 24 after it
      {"6FG2A222+22", false, false, false},  // not in the alphabet
      {"XFG22222+22", true, false, false},   // first pair beyond the earth
      {"6VG22222+22", true, false, true},
      {"6XG22222+22", true, false, false},  // second digit beyond 360 degrees
  };
  // The three predicates are checked together on each code, since short and full both build on
  // valid and exclude each other: a code beyond the earth is valid but neither.
  for (const auto& c : cases) {
    EXPECT_EQ(AreaCodeIsValid(c.code), c.valid) << c.code;
    EXPECT_EQ(AreaCodeIsShort(c.code), c.short_code) << c.code;
    EXPECT_EQ(AreaCodeIsFull(c.code), c.full) << c.code;
  }
  EXPECT_EQ(AreaCodeDigitIndex('2'), 0);
  EXPECT_EQ(AreaCodeDigitIndex('x'), 19);
  EXPECT_EQ(AreaCodeDigitIndex('0'), -1);
  // Padding is not counted, so this code and the short one below both have 6 digits.
  EXPECT_EQ(AreaCodeDigitCount("5HV7MM00+"), 6);
  EXPECT_EQ(AreaCodeDigitCount("MM3H+QH"), 6);
}

TEST(AreaCodeTest, EncodesPositionsToTheirCodes) {
  EXPECT_EQ(Encode(0, 0), "6FG22222+22");
  EXPECT_EQ(Encode(-12.3456, 45.6789), "5HV7MM3H+QH");
  EXPECT_EQ(Encode(-12.3456, 45.6789, 6), "5HV7MM00+");
  EXPECT_EQ(Encode(-12.3456, 45.6789, 4), "5HV70000+");
  EXPECT_EQ(Encode(-12.3456, 45.6789, 8), "5HV7MM3H+");
  EXPECT_EQ(Encode(-12.3456, 45.6789, 11), "5HV7MM3H+QH6");  // row 1, column 0
  // Both name the same meridian, and the next check pins which side wins: the "2" is digit 0, the
  // cell starting at -180.
  EXPECT_EQ(Encode(10, 180), Encode(10, -180));
  EXPECT_EQ(Encode(10, 180)[1], '2');
  EXPECT_EQ(AreaCodeEncode(SpherixLatLng(std::nan(""), 0)), "");
  EXPECT_EQ(AreaCodeEncode(Degrees(-12.3456, 45.6789), 40).size(), 33u);  // 32 digits and "+"
}

TEST(AreaCodeTest, CellsHoldTheirPositions) {
  const SpherixLatLngRect origin = AreaCodeDecode("6FG22222+22");
  // Exact, because the corner sums are whole numbers, 90 - 90 and 180 - 180. The far edges add
  // 0.000125 and round, so they are compared with a tolerance.
  EXPECT_EQ(origin.lat_lo(), 0);
  EXPECT_EQ(origin.lng_lo(), 0);
  EXPECT_NEAR(origin.lat_hi(), 0.000125 * kRad, 1e-15);
  EXPECT_NEAR(origin.lng_hi(), 0.000125 * kRad, 1e-15);
  // Positions on cell edges (exact in binary, so the edge is the position)
  // land in the cell that starts there, at every length past the pairs too.
  const double edges[][2] = {{0, 0},         {0.5, -0.75},     {1.125, 10},   {10, -20},
                             {-89, 179.5},   {0.015625, 0.015625}, {-45.25, 7.0625}, {89.875, -179.875}};
  for (const auto& e : edges) {
    // Ten digits use pairs only; 11, 12 and 15 add one, two and five grid digits, where a rounding
    // error on an edge would pick the wrong row or column.
    for (int length : {10, 11, 12, 15}) {
      const std::string code = Encode(e[0], e[1], length);
      EXPECT_TRUE(AreaCodeDecode(code).Contains(Degrees(e[0], e[1]))) << code << " " << e[0] << "," << e[1];
    }
  }
  EXPECT_EQ(Encode(0, 0, 11), "6FG22222+222");
  // The pole is encoded as 89.99999375, which is unit 1439999 from the south: first digit 8 ("C"),
  // then 19 ("X") four times, the topmost row.
  EXPECT_EQ(Encode(90, 0, 10), "CFX2X2X2+X2");
  EXPECT_TRUE(AreaCodeDecode(Encode(90, 0)).Contains(Degrees(90 - 0.00000625, 0)));
  // Four digits give a cell of one degree, 89 to 90, so a point 0.0025 below the pole has to be
  // inside.
  EXPECT_TRUE(AreaCodeDecode(Encode(90, 0, 4)).Contains(Degrees(90 - 0.0025, 0)));
}

TEST(AreaCodeTest, CellSizes) {
  const struct {
    const char* code;
    double lat, lng;
  } cases[] = {
      {"5HV70000+", 1, 1},
      {"5HV7MM00+", 0.05, 0.05},
      {"5HV7MM3H+", 0.0025, 0.0025},
      {"5HV7MM3H+QH", 0.000125, 0.000125},
      {"5HV7MM3H+QH6", 0.000025, 0.00003125},
      {"5hv7mm3h+qh6", 0.000025, 0.00003125},
  };
  // Each pair divides the side by 20, from 1 to 0.05, 0.0025 and 0.000125 degrees. The eleventh
  // digit divides the height by 5 and the width by 4, so that cell is no longer square in degrees.
  for (const auto& c : cases) {
    const SpherixLatLngRect r = AreaCodeDecode(c.code);
    EXPECT_NEAR(r.lat().GetLength(), c.lat * kRad, 1e-14) << c.code;
    EXPECT_NEAR(r.lng().GetLength(), c.lng * kRad, 1e-14) << c.code;
  }
  EXPECT_EQ(AreaCodeDecode("5hv7mm3h+qh6"), AreaCodeDecode("5HV7MM3H+QH6"));
  EXPECT_TRUE(AreaCodeDecode("5HV7MM3H+QH").Contains(Degrees(-12.3456, 45.6789)));
  // The last cell before the antimeridian ends at pi.
  const SpherixLatLngRect east = AreaCodeDecode(Encode(0, 179.99995));
  // The edge has to stay at pi and not wrap to -pi, which would turn the narrow cell into an
  // interval ending on the other side.
  EXPECT_EQ(east.lng_hi(), M_PI);
}

TEST(AreaCodeTest, ShortCodesCompleteNearTheReference) {
  EXPECT_EQ(AreaCodeRecoverNearest("MM3H+QH", Degrees(-12.3, 45.7)), "5HV7MM3H+QH");
  // -11.6 is in the next one-degree row, 78 degrees from the south pole instead of 77, so the
  // fourth latitude-longitude character group starts with "W" rather than "V".
  EXPECT_EQ(AreaCodeRecoverNearest("MM3H+QH", Degrees(-11.6, 45.7)), "5HW7MM3H+QH");
  EXPECT_EQ(AreaCodeRecoverNearest("5HV7MM3H+QH", Degrees(50, 50)), "5HV7MM3H+QH");  // not short
  EXPECT_EQ(AreaCodeRecoverNearest("nonsense", Degrees(50, 50)), "nonsense");
  // Within half a degree of the reference in both directions.
  for (double lat : {-12.9, -11.9, -12.2}) {
    // Longitude 46.1 needs the correction: its own prefix gives a centre near 46.679, 0.579 away,
    // so the cell one degree west at 45.679 is taken. From 45.2 the centre is 0.479 away and
    // stays.
    for (double lng : {45.2, 46.1}) {
      const SpherixLatLng c = AreaCodeDecode(AreaCodeRecoverNearest("MM3H+QH", Degrees(lat, lng))).GetCenter();
      EXPECT_LE(std::fabs(c.lat() / kRad - lat), 0.5) << lat << "," << lng;
      EXPECT_LE(std::fabs(c.lng() / kRad - lng), 0.5) << lat << "," << lng;
    }
  }
}

TEST(AreaCodeQueryTest, FullAndShortCodesBecomePositions) {
  carmo_shared::viewport::CameraGeneratorImpl generator;
  carmo_shared::geom::Camera camera;
  camera.mutable_location()->set_lat_degrees(-12.3);
  camera.mutable_location()->set_lng_degrees(45.7);
  const SpherixLatLng cell = AreaCodeDecode("5HV7MM3H+QH").GetCenter();

  // The camera is near the cell, so the short code has to complete to the full one and both
  // queries must give the same centre.
  for (const char* query : {"5HV7MM3H+QH", "MM3H+QH"}) {
    vzd::TarvexPlaceProto place;
    ASSERT_TRUE(TryAreaCodeQuery(query, &generator, &camera, &place)) << query;
    EXPECT_DOUBLE_EQ(place.location().lat_degrees(), cell.lat() / kRad) << query;
    EXPECT_DOUBLE_EQ(place.location().lng_degrees(), cell.lng() / kRad) << query;
    EXPECT_TRUE(place.camera().has_location()) << query;
  }
  vzd::TarvexPlaceProto place;
  // A full code needs no reference, so a null camera is accepted.
  EXPECT_TRUE(TryAreaCodeQuery("5HV7MM3H+QH", &generator, nullptr, &place));
  const struct {
    const char* query;
    const carmo_shared::geom::Camera* camera;
  } refused[] = {
      {"MM3H+QH", nullptr},                 // no reference
      {"MM3H+QHRRRRR", &camera},            // 7 after "+", valid but refused
      {"3HQ+QH", &camera},                  // "+" at an odd position
      {"2+QH", &camera},
      {"main street", &camera},
      {"XFG22222+22", &camera},             // beyond the earth
  };
  // A refused query must also leave the place as it was, so that a caller can go on to fill it by
  // other means.
  for (const auto& r : refused) {
    vzd::TarvexPlaceProto untouched;
    EXPECT_FALSE(TryAreaCodeQuery(r.query, &generator, r.camera, &untouched)) << r.query;
    EXPECT_FALSE(untouched.has_location()) << r.query;
  }
  // Shows that the refusal above comes from the query's own limit of 6 characters after the "+",
  // not from validity.
  EXPECT_TRUE(AreaCodeIsValid("MM3H+QHRRRRR"));
  carmo_shared::geom::Camera nowhere;
  // Makes a camera that is not null and has a size but no location, which reaches the has_location
  // test.
  nowhere.mutable_size();
  EXPECT_FALSE(TryAreaCodeQuery("MM3H+QH", &generator, &nowhere, &place));
  carmo_shared::geom::Camera nan_camera = camera;
  // The location is present here, so only the finiteness test can refuse it.
  nan_camera.mutable_location()->set_lat_degrees(std::nan(""));
  EXPECT_FALSE(TryAreaCodeQuery("MM3H+QH", &generator, &nan_camera, &place));
}

TEST(AreaCodeQueryTest, CoordinatesComeFirst) {
  carmo_shared::viewport::CameraGeneratorImpl generator;
  vzd::TarvexPlaceProto place;
  ASSERT_TRUE(TryPositionQuery("10.5, 20.25", &generator, nullptr, &place));
  EXPECT_EQ(place.location().lat_degrees(), 10.5);
  EXPECT_EQ(place.location().lng_degrees(), 20.25);
  vzd::TarvexPlaceProto coded;
  ASSERT_TRUE(TryPositionQuery("6FG22222+22", &generator, nullptr, &coded));
  // The centre of the cell at the origin is half its side of 0.000125 degrees.
  EXPECT_NEAR(coded.location().lat_degrees(), 0.0000625, 1e-12);
  vzd::TarvexPlaceProto none;
  EXPECT_FALSE(TryPositionQuery("cafe", &generator, nullptr, &none));
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
