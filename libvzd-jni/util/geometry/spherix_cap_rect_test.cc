#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "gtest/gtest.h"
#include "util/geometry/spherix_cap.h"
#include "util/geometry/spherix_cell.h"
#include "util/geometry/spherix_latlngrect.h"

namespace {

using spherix_const::kDblEpsilon;
using spherix_const::kPi;
using spherix_const::kPiOver2;

SpherixPoint FromDegrees(double lat, double lng) {
  return SpherixLatLng::FromDegrees(lat, lng).ToPoint();
}

TEST(SpherixCapTest, EmptyFullPointCaps) {
  SpherixPoint p = FromDegrees(10, 20);
  SpherixCap point(p);
  EXPECT_TRUE(point.Contains(p));
  EXPECT_FALSE(point.Contains(FromDegrees(10, 20.000001)));
  point.AddPoint(p);
  EXPECT_EQ(point.radius().length2(), 0);
  EXPECT_TRUE(SpherixCap::Full().Complement().IsEmpty());
  EXPECT_TRUE(SpherixCap::Empty().Complement().IsFull());
  SpherixCap empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.Contains(empty.center()));
  empty.AddPoint(p);
  EXPECT_EQ(empty.center(), p);
  EXPECT_EQ(empty.radius().length2(), 0);
  SpherixCap hemi(SpherixPoint(0, 0, 1), SpherixAngle(kPiOver2));
  SpherixCap comp = hemi.Complement();
  EXPECT_EQ(comp.center(), SpherixPoint(0, 0, -1));
  EXPECT_DOUBLE_EQ(comp.radius().length2(), 2);
  EXPECT_DOUBLE_EQ(hemi.height(), 1);
  EXPECT_EQ(SpherixCap(p, SpherixAngle(5.0)).radius().length2(), 4);
}

TEST(SpherixCapTest, AddCapCoversBoth) {
  SpherixCap a(FromDegrees(0, 0), SpherixAngle(0.1));
  SpherixCap b(FromDegrees(0, 30), SpherixAngle(0.2));
  a.AddCap(b);
  EXPECT_EQ(a.center(), FromDegrees(0, 0));
  EXPECT_GE(a.GetRadius().radians(), 30 / spherix_const::kDegreesPerRadian + 0.2);
  EXPECT_LT(a.GetRadius().radians(), 30 / spherix_const::kDegreesPerRadian + 0.2 + 1e-14);
  SpherixCap e;
  e.AddCap(b);
  EXPECT_EQ(e.center(), b.center());
  EXPECT_EQ(e.radius(), b.radius());
}

TEST(SpherixCapTest, RectBound) {
  struct Case {
    double lat, lng, radius;  // degrees, degrees, radians
    bool full_lng;
    double lat_lo, lat_hi;
  } cases[] = {
      {80, 10, 0.2, true, 80 - 11.459155902616466, 90},  // reaches the north pole
      {-85, 0, 0.1, true, -90, -85 + 5.729577951308232},
      {0, 50, 0.1, false, -5.729577951308232, 5.729577951308232},
  };
  for (const Case& c : cases) {
    SpherixLatLngRect r = SpherixCap(FromDegrees(c.lat, c.lng), SpherixAngle(c.radius)).GetRectBound();
    EXPECT_EQ(r.lng().IsFull(), c.full_lng) << c.lat;
    EXPECT_NEAR(r.lat_lo() * spherix_const::kDegreesPerRadian, c.lat_lo, 1e-9) << c.lat;
    EXPECT_NEAR(r.lat_hi() * spherix_const::kDegreesPerRadian, c.lat_hi, 1e-9) << c.lat;
  }
  SpherixLatLngRect eq = SpherixCap(SpherixPoint(1, 0, 0), SpherixAngle(0.1)).GetRectBound();
  EXPECT_NEAR(eq.lng_lo(), -0.1, 1e-15);
  EXPECT_NEAR(eq.lng_hi(), 0.1, 1e-15);
  EXPECT_TRUE(SpherixCap::Empty().GetRectBound().IsEmpty());
}

TEST(SpherixCapTest, CellContainmentAndIntersection) {
  SpherixCell face0(SpherixCellId::FromFace(0));
  SpherixCell small(SpherixCellId::FromPoint(SpherixPoint(1, 0, 0)).parent(10));
  SpherixCap around(SpherixPoint(1, 0, 0), SpherixAngle(0.01));
  EXPECT_TRUE(around.Contains(small));
  EXPECT_FALSE(around.Contains(face0));
  EXPECT_TRUE(around.MayIntersect(face0));
  EXPECT_TRUE(SpherixCap::Full().Contains(face0));
  EXPECT_FALSE(SpherixCap(SpherixPoint(-1, 0, 0), SpherixAngle(0.5)).MayIntersect(face0));
  // A cap inside a cell without any vertex: the centre test decides.
  EXPECT_TRUE(SpherixCap(SpherixPoint(1, 0, 0), SpherixAngle(1e-3)).MayIntersect(face0));
  // A cap that pokes across an edge between two vertices.
  SpherixCell c(SpherixCellId::FromFaceIJ(0, 1 << 29, 1 << 29).parent(4));
  SpherixPoint mid = (c.GetVertex(0) + c.GetVertex(1)).Normalize();
  SpherixPoint out = (mid - c.GetCenter() * 0.01).Normalize();  // just outside edge 0
  SpherixCap poke(out, SpherixAngle(SpherixPoint::Angle(out, mid) * 1.5));
  EXPECT_FALSE(poke.Contains(c.GetVertex(0)));
  EXPECT_TRUE(poke.MayIntersect(c));
  SpherixCap miss(out, SpherixAngle(SpherixPoint::Angle(out, mid) * 0.5));
  EXPECT_FALSE(miss.MayIntersect(c));
}

TEST(SpherixCapTest, CellUnionBound) {
  std::vector<SpherixCellId> ids;
  SpherixCap::Empty().GetCellUnionBound(&ids);
  ASSERT_GE(ids.size(), 3u);
  for (SpherixCellId id : ids) EXPECT_EQ(id.level(), 29);
  SpherixCap(SpherixPoint(1, 0, 0), SpherixAngle(1.0)).GetCellUnionBound(&ids);
  ASSERT_EQ(ids.size(), 6u);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(ids[f], SpherixCellId::FromFace(f));
  SpherixCap cap(FromDegrees(48, 11), SpherixAngle(1e-3));
  cap.GetCellUnionBound(&ids);
  ASSERT_EQ(ids.size(), 4u);
  // The cells cover the cap: each of many cap points lies in one of them.
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> d(-1, 1);
  for (int n = 0; n < 200; ++n) {
    SpherixPoint q = (cap.center() + SpherixPoint(d(rng), d(rng), d(rng)) * 5e-4).Normalize();
    if (!cap.Contains(q)) continue;
    bool covered = false;
    for (SpherixCellId id : ids) covered |= SpherixCell(id).Contains(q);
    EXPECT_TRUE(covered);
  }
}

TEST(SpherixCapTest, EncodeDecodeAndText) {
  SpherixCap cap(FromDegrees(10, 20), SpherixAngle(0.25));
  ByteEncoder encoder;
  cap.Encode(&encoder);
  ASSERT_EQ(encoder.length(), 32u);
  SpherixCap back;
  SpherixDecoder short_input(encoder.base(), 31);
  EXPECT_FALSE(back.Decode(&short_input));
  EXPECT_EQ(short_input.avail(), 31u);
  SpherixDecoder decoder(encoder.base(), 32);
  ASSERT_TRUE(back.Decode(&decoder));
  EXPECT_EQ(back.center(), cap.center());
  EXPECT_EQ(back.radius(), cap.radius());
  // The radius read is capped at a straight angle.
  double raw[4] = {1, 0, 0, 9};
  SpherixDecoder big(raw, sizeof(raw));
  ASSERT_TRUE(back.Decode(&big));
  EXPECT_EQ(back.radius().length2(), 4);
  std::ostringstream os;
  os << SpherixCap(SpherixPoint(1, 0, 0), SpherixAngle(kPiOver2));
  EXPECT_EQ(os.str(), "[Center=[1, 0, 0], Radius=90.0000000]");
}

TEST(SpherixLatLngRectTest, ConstructionAndMeasures) {
  SpherixLatLngRect p = SpherixLatLngRect::FromPoint(SpherixLatLng(0.5, -kPi));
  EXPECT_EQ(p.lng_lo(), kPi);
  EXPECT_EQ(p.lng_hi(), kPi);
  EXPECT_TRUE(p.IsValid());
  EXPECT_DOUBLE_EQ(SpherixLatLngRect::Full().Area(), 4 * kPi);
  EXPECT_EQ(SpherixLatLngRect::Empty().Area(), 0);
  EXPECT_TRUE(SpherixLatLngRect::Empty().IsValid());
  SpherixLatLngRect r = SpherixLatLngRect::FromCenterSize(SpherixLatLng(0.2, 3), SpherixLatLng(0.2, 1));
  EXPECT_NEAR(r.lat_lo(), 0.1, 1e-15);
  EXPECT_NEAR(r.lat_hi(), 0.3, 1e-15);
  EXPECT_TRUE(r.lng().IsInverted());
  EXPECT_NEAR(r.GetSize().lng(), 1, 1e-15);
  EXPECT_NEAR(r.GetCenter().lng(), 3, 1e-15);
  EXPECT_EQ(r.GetVertex(0), SpherixLatLng(r.lat_lo(), r.lng_lo()));
  EXPECT_EQ(r.GetVertex(1), SpherixLatLng(r.lat_lo(), r.lng_hi()));
  EXPECT_EQ(r.GetVertex(2), SpherixLatLng(r.lat_hi(), r.lng_hi()));
  EXPECT_EQ(r.GetVertex(3), SpherixLatLng(r.lat_hi(), r.lng_lo()));
  EXPECT_TRUE(r.Contains(SpherixLatLng(0.2, -kPi)));
  EXPECT_FALSE(r.Contains(SpherixLatLng(0.2, 0)));
  EXPECT_EQ(SpherixLatLngRect::Empty().GetSize().lng(), -1);
}

TEST(SpherixLatLngRectTest, ExpandedAndPolarClosure) {
  SpherixLatLngRect r(SpherixLineInterval(1.2, 1.2), SpherixCircleInterval(0.5, 0.5));
  SpherixLatLngRect e = r.Expanded(SpherixLatLng(1, 0));
  EXPECT_EQ(e.lat_hi(), kPiOver2);
  EXPECT_NEAR(e.lat_lo(), 0.2, 1e-15);
  EXPECT_FALSE(e.lng().IsFull());
  EXPECT_TRUE(e.PolarClosure().lng().IsFull());
  EXPECT_TRUE(r.Expanded(SpherixLatLng(-0.1, 0)).IsEmpty());
  EXPECT_TRUE(r.Expanded(SpherixLatLng(0, -0.1)).IsEmpty());
}

TEST(SpherixLatLngRectTest, ExpandedByDistanceEitherSign) {
  SpherixLatLngRect r(SpherixLineInterval(0.1, 0.3), SpherixCircleInterval(0.2, 0.6));
  SpherixLatLngRect grown = r.ExpandedByDistance(SpherixAngle(0.05));
  EXPECT_NEAR(grown.lat_lo(), 0.05, 1e-12);
  EXPECT_NEAR(grown.lat_hi(), 0.35, 1e-12);
  EXPECT_LT(grown.lng_lo(), 0.15);
  EXPECT_GT(grown.lng_hi(), 0.65);
  SpherixLatLngRect shrunk = r.ExpandedByDistance(SpherixAngle(-0.05));
  EXPECT_NEAR(shrunk.lat_lo(), 0.15, 1e-15);
  EXPECT_NEAR(shrunk.lat_hi(), 0.25, 1e-15);
  EXPECT_GT(shrunk.lng_lo(), 0.25);
  EXPECT_LT(shrunk.lng_hi(), 0.55);
  EXPECT_TRUE(r.ExpandedByDistance(SpherixAngle(-0.11)).IsEmpty());
  SpherixLatLngRect cap_rect(SpherixLineInterval(1.0, kPiOver2), SpherixCircleInterval::Full());
  SpherixLatLngRect s = cap_rect.ExpandedByDistance(SpherixAngle(-0.1));
  EXPECT_EQ(s.lat_hi(), kPiOver2);
  EXPECT_NEAR(s.lat_lo(), 1.1, 1e-15);
  EXPECT_TRUE(s.lng().IsFull());
}

TEST(SpherixLatLngRectTest, CapBound) {
  SpherixLatLngRect wide(SpherixLineInterval(0.1, 0.5),
                         SpherixCircleInterval(-100 / spherix_const::kDegreesPerRadian,
                                               100 / spherix_const::kDegreesPerRadian));
  SpherixCap cap = wide.GetCapBound();
  EXPECT_EQ(cap.center(), SpherixPoint(0, 0, 1));
  SpherixLatLngRect small(SpherixLineInterval(0.1, 0.2), SpherixCircleInterval(0.3, 0.4));
  SpherixCap c = small.GetCapBound();
  EXPECT_NE(c.center(), SpherixPoint(0, 0, 1));
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(c.Contains(small.GetVertex(k).ToPoint()));
  EXPECT_TRUE(SpherixLatLngRect::Empty().GetCapBound().IsEmpty());
}

TEST(SpherixLatLngRectTest, DistanceAndCells) {
  SpherixLatLngRect r(SpherixLineInterval(0.1, 0.2), SpherixCircleInterval(0.3, 0.4));
  EXPECT_EQ(r.GetDistance(SpherixLatLng(0.15, 0.35)).radians(), 0);
  EXPECT_NEAR(r.GetDistance(SpherixLatLng(0.5, 0.35)).radians(), 0.3, 1e-15);
  double d = r.GetDistance(SpherixLatLng(0.15, 0.5)).radians();
  EXPECT_NEAR(d, SpherixLatLng(0.15, 0.5).GetDistance(SpherixLatLng(0.15, 0.4)).radians(), 1e-3);
  EXPECT_GT(d, 0);
  SpherixCell cell(SpherixCellId::FromPoint(SpherixLatLng(0.15, 0.35).ToPoint()).parent(12));
  EXPECT_TRUE(r.Contains(cell));
  EXPECT_TRUE(r.MayIntersect(cell));
  EXPECT_FALSE(r.Contains(SpherixCell(SpherixCellId::FromFace(0))));
  EXPECT_TRUE(r.MayIntersect(SpherixCell(SpherixCellId::FromFace(0))));
  EXPECT_FALSE(r.MayIntersect(SpherixCell(SpherixCellId::FromFace(3))));
}

TEST(SpherixLatLngRectTest, EncodeDecode) {
  SpherixLatLngRect r(SpherixLineInterval(0.1, 0.2), SpherixCircleInterval(3, -3));
  ByteEncoder encoder;
  r.Encode(&encoder);
  ASSERT_EQ(encoder.length(), 33u);
  std::string bytes(encoder.base(), encoder.length());
  SpherixLatLngRect back;
  SpherixDecoder short_input(bytes.data(), 32);
  EXPECT_FALSE(back.Decode(&short_input));
  EXPECT_EQ(short_input.avail(), 32u);
  SpherixDecoder decoder(bytes.data(), bytes.size());
  ASSERT_TRUE(back.Decode(&decoder));
  EXPECT_EQ(back, r);
  std::string v2 = bytes;
  v2[0] = 2;
  SpherixDecoder bad_version(v2.data(), v2.size());
  EXPECT_FALSE(back.Decode(&bad_version));
  EXPECT_EQ(bad_version.avail(), 32u);
  std::string bad = bytes;
  double two = 2;
  memcpy(&bad[1], &two, 8);
  SpherixDecoder bad_values(bad.data(), bad.size());
  EXPECT_FALSE(back.Decode(&bad_values));
  EXPECT_EQ(back.lat_lo(), 2);
}

}  // namespace
