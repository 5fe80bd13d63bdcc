/*
 * Checks the coordinate decoders against hand-written bytes, against strings built by the encoding
 * helpers, and against damaged input. Small byte cases pin down the zig-zag, unit and flag rules,
 * while the last test runs generated points through encoder and decoder together. Polylines,
 * access points and conflated addresses must refuse damaged data with code 2, whereas a short
 * viewport must fall back to the centre.
 */
#include "offline/search/feature/feature_decoders.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "offline/search/feature/testing/feature_codings.h"
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

// Has the same digits as the decoder's own constant, which the exact comparisons below depend on.
constexpr double kRad = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;

SpherixLatLng Deg(double lat, double lng) { return SpherixLatLng(lat * kRad, lng * kRad); }

// Appends the numbers as given, without zig-zag coding, so callers pass already coded values: 2
// for +1, 1 for -1.
std::string Varints(const std::vector<uint32_t>& values) {
  std::string out;
  for (uint32_t v : values) PrefixVarint::Append32(&out, v);
  return out;
}

TEST(AccessPointsDecoderTest, PointsAreRelativeToTheCentreWithTheirFlagBits) {
  AccessPointsDecoderDeltaCenter decoder;
  // The bytes decode as 2, 1 and 5: latitude +1, longitude -1, and a mask with bits 0 and 2 set.
  auto points = decoder.Decode(SpherixLatLng(0, 0), std::string("\x02\x01\x05", 3));
  ASSERT_TRUE(points.ok());
  ASSERT_EQ(1u, points.value().size());
  // Exact equality works because the expression multiplies in the decoder's order: integer, then
  // unit, then radians per degree. Another grouping could differ in the last bit.
  EXPECT_EQ(1 * 1e-6 * kRad, points.value()[0].lat);
  EXPECT_EQ(-1 * 1e-6 * kRad, points.value()[0].lng);
  EXPECT_EQ((std::set<int32_t>{1, 3}), points.value()[0].flags);

  // Each record starts again from the centre, not from the previous point.
  const SpherixLatLng centre = Deg(48.5, 2.25);
  // The first mask has only bit 31 set, the highest one, which must come out as flag 32. The
  // second mask is 0 and must give an empty set.
  auto two = decoder.Decode(centre, EncodeAccessPoints(centre, {{48.500001, 2.25, 0x80000000u}, {48.5, 2.249999, 0}}));
  ASSERT_TRUE(two.ok());
  ASSERT_EQ(2u, two.value().size());
  EXPECT_EQ(48500001 * 1e-6 * kRad, two.value()[0].lat);
  EXPECT_EQ((std::set<int32_t>{32}), two.value()[0].flags);
  // A running sum would give 48500001 here, since the first record lies one unit north of the
  // centre.
  EXPECT_EQ(48500000 * 1e-6 * kRad, two.value()[1].lat);
  EXPECT_EQ(2249999 * 1e-6 * kRad, two.value()[1].lng);
  EXPECT_TRUE(two.value()[1].flags.empty());

  EXPECT_TRUE(decoder.Decode(centre, "").value().empty());
}

TEST(AccessPointsDecoderTest, ACutRecordIsRefused) {
  AccessPointsDecoderDeltaCenter decoder;
  // Covers a missing mask, a lone latitude, a complete record followed by a partial one, and
  // numbers whose lead byte promises more bytes than remain. The third case shows that an intact
  // first record does not rescue the result.
  for (const std::string& data : {std::string("\x02\x01", 2), std::string("\x02", 1), std::string("\x02\x01\x05\x02", 4),
                                  std::string("\x02\xC0\x01", 3), std::string("\x02\x01\xF0\x01\x02\x03", 6)}) {
    auto points = decoder.Decode(SpherixLatLng(0, 0), data);
    ASSERT_FALSE(points.ok()) << data.size();
    EXPECT_EQ(2, points.status().code());
  }
}

TEST(PolylineDecoderTest, PointsFollowEachOtherFromTheCentre) {
  PolylineDecoder v0(0);
  // Each byte 2 is a difference of +1, so the four bytes make two points, one and two units of
  // 1e-5 degree from the centre on both axes.
  auto line = v0.Decode(std::string("\x02\x02\x02\x02", 4), Deg(10, 20));
  ASSERT_TRUE(line.ok());
  ASSERT_EQ(2, line.value()->num_vertices());
  const SpherixLatLng first(line.value()->vertex(0));
  const SpherixLatLng second(line.value()->vertex(1));
  // The vertex is converted back to a latitude and longitude, so the comparison allows a
  // tolerance, still far below one stored unit.
  EXPECT_NEAR(10.00001, first.lat() / kRad, 1e-11);
  EXPECT_NEAR(20.00001, first.lng() / kRad, 1e-11);
  EXPECT_NEAR(10.00002, second.lat() / kRad, 1e-11);
  EXPECT_NEAR(20.00002, second.lng() / kRad, 1e-11);

  // Version 1 counts in 1e-6 degree.
  PolylineDecoder v1(1);
  // Byte 3 is the zig-zag form of -2, which moves longitude from 20 to 19.999998.
  auto fine = v1.Decode(std::string("\x02\x03", 2), Deg(10, 20));
  ASSERT_TRUE(fine.ok());
  const SpherixLatLng p(fine.value()->vertex(0));
  EXPECT_NEAR(10.000001, p.lat() / kRad, 1e-11);
  EXPECT_NEAR(19.999998, p.lng() / kRad, 1e-11);

  // Empty data is a valid line without vertices, unlike data that stops inside a pair.
  auto empty = v0.Decode("", Deg(10, 20));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(0, empty.value()->num_vertices());
}

TEST(PolylineDecoderTest, APairCutOffIsRefused) {
  PolylineDecoder decoder(1);
  // The first two cases have an odd count of whole numbers; the others end inside a number.
  for (const std::string& data : {std::string("\x02", 1), std::string("\x02\x02\x02", 3), std::string("\xC0\x01", 2),
                                  std::string("\x02\xE0\x01", 3)}) {
    auto line = decoder.Decode(data, SpherixLatLng(0, 0));
    ASSERT_FALSE(line.ok()) << data.size();
    EXPECT_EQ(2, line.status().code());
  }
}

TEST(ViewportDecoderTest, CornersAreRelativeToTheCentre) {
  ViewportDecoderDeltaCenter decoder;
  const SpherixLatLng centre = Deg(45, 7);
  const SpherixLatLngRect rect = decoder.Decode(centre, EncodeViewport(centre, 44.5, 6.5, 45.25, 7.125));
  // In units of 1e-7 degree, 44.5 degrees is 445000000, so each corner is expected as that integer
  // scaled back to radians.
  EXPECT_EQ(445000000 * 1e-7 * kRad, rect.lat_lo());
  EXPECT_EQ(65000000 * 1e-7 * kRad, rect.lng_lo());
  EXPECT_EQ(452500000 * 1e-7 * kRad, rect.lat_hi());
  EXPECT_EQ(71250000 * 1e-7 * kRad, rect.lng_hi());
  // Bytes after the fourth number are ignored.
  EXPECT_EQ(rect, decoder.Decode(centre, EncodeViewport(centre, 44.5, 6.5, 45.25, 7.125) + "\x05"));
}

TEST(ViewportDecoderTest, EmptyOrShortDataGivesTheCentrePoint) {
  ViewportDecoderDeltaCenter decoder;
  const SpherixLatLng centre = Deg(45, 7);
  const SpherixLatLngRect point = SpherixLatLngRect::FromPoint(centre);
  // No data, three whole numbers, and a fourth number cut short must all give the same rectangle,
  // with nothing kept from the three that were read.
  for (const std::string& data : {std::string(), Varints({1, 2, 3}), Varints({1, 2, 3}) + "\xF0\x01\x02"}) {
    EXPECT_EQ(point, decoder.Decode(centre, data)) << data.size();
  }
}

TEST(ViewportDecoderTest, MinusHalfTurnLongitudeBecomesPlusPi) {
  ViewportDecoderDeltaCenter decoder;
  // zig-zag of -1,800,000,000 is 3,599,999,999.
  const SpherixLatLngRect rect = decoder.Decode(SpherixLatLng(0, 0), Varints({0, 3599999999u, 2, 20}));
  // Moving the low end to +pi puts it above the high end of 1e-6 degree, which makes the interval
  // inverted: it runs across the 180-degree meridian.
  EXPECT_EQ(kPi, rect.lng_lo());
  EXPECT_EQ(10 * 1e-7 * kRad, rect.lng_hi());
  EXPECT_TRUE(rect.lng().IsInverted());
  // Both ends at -180 degrees: the point pi.
  const SpherixLatLngRect both = decoder.Decode(SpherixLatLng(0, 0), Varints({0, 3599999999u, 0, 3599999999u}));
  EXPECT_EQ(kPi, both.lng_lo());
  EXPECT_EQ(kPi, both.lng_hi());
}

TEST(ConflatedAddressDecoderTest, LocatedIdsThenUnlocatedOnes) {
  ConflatedAddressDecoderDeltaCenter decoder;
  const SpherixLatLng centre = Deg(1, 2);
  // Five entries collapse to three keys. The second 7 at (5, 5) loses to the first, and the
  // unlocated 3 loses to the located one, leaving only 9 at the marker point.
  auto map = decoder.Decode(centre, EncodeConflatedAddresses(centre, {{7, {1.000001, 1.999999}}, {7, {5, 5}}, {3, {1, 2}}},
                                                             {9, 3}));
  ASSERT_TRUE(map.ok());
  ASSERT_EQ(3u, map.value().size());
  EXPECT_EQ(SpherixLatLng(1000001 * 1e-6 * kRad, 1999999 * 1e-6 * kRad), map.value().at(7));
  EXPECT_EQ(SpherixLatLng(1000000 * 1e-6 * kRad, 2000000 * 1e-6 * kRad), map.value().at(3));
  EXPECT_EQ(SpherixLatLng(kPi, 2 * kPi), map.value().at(9));
  EXPECT_TRUE(decoder.Decode(centre, "").value().empty());
}

TEST(ConflatedAddressDecoderTest, UnbalancedOrUnparsableDataIsRefused) {
  ConflatedAddressDecoderDeltaCenter decoder;
  // located_id [7], delta_e6 [1]; then a cut message.
  for (const std::string& data : {std::string("\x0A\x01\x07\x12\x01\x02", 6), std::string("\x0A\x05\x07", 3),
                                  std::string("\x12\x02\x01\x02", 4)}) {
    auto map = decoder.Decode(SpherixLatLng(0, 0), data);
    ASSERT_FALSE(map.ok()) << data.size();
    EXPECT_EQ(2, map.status().code());
  }
}

TEST(FeatureDecodersTest, EncodingsMakeDecodersOrAreRefused) {
  PolylineEncodingProto polyline;
  // An unset encoding is refused, although the enum's number 0 is itself a supported version.
  EXPECT_EQ(2, MakePolylineDecoder(polyline).status().code());
  polyline.set_encoding(PolylineEncodingProto::VERTICES_E5);
  EXPECT_EQ(0u, MakePolylineDecoder(polyline).value()->version());
  polyline.set_encoding(PolylineEncodingProto::VERTICES_E6);
  EXPECT_EQ(1u, MakePolylineDecoder(polyline).value()->version());

  ViewportEncodingProto viewport;  // the default is the delta-centre coding
  EXPECT_TRUE(MakeViewportDecoder(viewport).ok());

  AccessPointsEncodingProto access;
  // Unset and explicitly false are refused alike; only true selects the decoder.
  EXPECT_EQ(2, MakeAccessPointsDecoder(access).status().code());
  access.set_delta_center(false);
  EXPECT_EQ(2, MakeAccessPointsDecoder(access).status().code());
  access.set_delta_center(true);
  EXPECT_TRUE(MakeAccessPointsDecoder(access).ok());

  ConflatedAddressEncodingProto conflated;
  EXPECT_EQ(2, MakeConflatedAddressDecoder(conflated).status().code());
  conflated.mutable_as_packed_conflated_address();  // delta_center defaults to true
  EXPECT_TRUE(MakeConflatedAddressDecoder(conflated).ok());
  conflated.mutable_as_packed_conflated_address()->set_delta_center(false);
  EXPECT_EQ(2, MakeConflatedAddressDecoder(conflated).status().code());
}

TEST(FeatureDecodersTest, EncodedPointsComeBackAtTheirIntegerCoordinates) {
  // The fixed seed repeats the same engine sequence on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  // With steps of at most 0.01 degree, points stay within 89.01 degrees of latitude and 179.91 of
  // longitude. None crosses a pole or the 180-degree meridian, where a vertex could come back with
  // a different longitude.
  std::uniform_real_distribution<double> lat(-89, 89), lng(-179.9, 179.9), step(-0.01, 0.01);
  PolylineDecoder decoder(1);
  AccessPointsDecoderDeltaCenter access;
  for (int round = 0; round < 50; ++round) {
    const SpherixLatLng centre = Deg(lat(rng), lng(rng));
    std::vector<std::pair<double, double>> points;
    std::vector<AccessPointDeg> entrances;
    for (int i = 0; i < 5; ++i) {
      points.push_back({centre.lat() / kRad + step(rng), centre.lng() / kRad + step(rng)});
      entrances.push_back({points.back().first, points.back().second, static_cast<uint32_t>(rng())});
    }
    auto line = decoder.Decode(EncodePolyline(1, centre, points), centre);
    auto decoded = access.Decode(centre, EncodeAccessPoints(centre, entrances));
    ASSERT_TRUE(line.ok());
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(5, line.value()->num_vertices());
    for (int i = 0; i < 5; ++i) {
      const SpherixLatLng v(line.value()->vertex(i));
      // The expected value is the input rounded to 1e-6 degree, for the fifth point as for the
      // first, so error that grew along the line would show.
      EXPECT_NEAR(std::rint(points[i].first * 1e6) * 1e-6, v.lat() / kRad, 1e-9);
      EXPECT_NEAR(std::rint(points[i].second * 1e6) * 1e-6, v.lng() / kRad, 1e-9);
      EXPECT_EQ(std::rint(points[i].first * 1e6) * 1e-6 * kRad, decoded.value()[i].lat);
      // Compares only how many flags there are with the number of set bits; which flags they are
      // is checked in the fixed cases above.
      EXPECT_EQ(static_cast<size_t>(__builtin_popcount(entrances[i].mask)), decoded.value()[i].flags.size());
    }
  }
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
