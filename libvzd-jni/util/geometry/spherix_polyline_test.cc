/*
 * Exercises polylines on small lines whose answers can be worked out by hand, mostly along the
 * equator, where arc length equals the difference in longitude. The cases cover measuring,
 * projection, side tests, validation, region queries and the byte format. Several aim at
 * boundaries: empty and single-vertex lines, repeated vertices, ties and truncated input.
 */
#include "util/geometry/spherix_polyline.h"

#include <cmath>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "util/geometry/spherix_cell.h"

namespace {

using spherix_const::kDegreesPerRadian;

// Takes degrees, so the coordinates below can be read directly.
SpherixLatLng D(double lat, double lng) { return SpherixLatLng::FromDegrees(lat, lng); }

TEST(SpherixPolylineTest, LengthAndInterpolate) {
  SpherixPolyline line({D(0, 0), D(0, 10), D(0, 30)});
  EXPECT_NEAR(line.GetLength().radians() * kDegreesPerRadian, 30, 1e-12);
  // The line is 30 degrees long: 0.25 lands at 7.5 on the first edge, and 0.5 at 15, five degrees
  // past the middle vertex. Fractions outside [0, 1] stop at the ends, and the last vertex reports
  // index 3, one past the array.
  struct Case {
    double fraction, want_lng;
    int want_next;
  } cases[] = {{-1, 0, 1}, {0, 0, 1}, {0.25, 7.5, 1}, {0.5, 15, 2}, {1, 30, 3}, {2, 30, 3}};
  for (const Case& c : cases) {
    int next;
    SpherixPoint p = line.Interpolate(c.fraction, &next);
    EXPECT_NEAR(SpherixLatLng(p).lng() * kDegreesPerRadian, c.want_lng, 1e-12) << c.fraction;
    EXPECT_EQ(next, c.want_next) << c.fraction;
    // Inverts Interpolate with the index it returned; the expected value is clamped because
    // fractions -1 and 2 came back as the end points.
    EXPECT_NEAR(line.UnInterpolate(p, next), std::max(0.0, std::min(1.0, c.fraction)), 1e-15);
  }
  // A zero-length first edge is skipped.
  SpherixPolyline dup({D(0, 0), D(0, 0), D(0, 10)});
  int next;
  // The target of 5 degrees is not below the first edge's length of 0, so the second edge takes
  // it.
  SpherixPoint p = dup.Interpolate(0.5, &next);
  EXPECT_EQ(next, 2);
  EXPECT_NEAR(SpherixLatLng(p).lng() * kDegreesPerRadian, 5, 1e-12);
  SpherixPolyline one({D(1, 2)});
  // A single vertex has no length to divide by, so the fraction is defined as 0.
  EXPECT_EQ(one.UnInterpolate(one.vertex(0), 1), 0);
  EXPECT_EQ(SpherixPolyline().GetLength().radians(), 0);
}

TEST(SpherixPolylineTest, ProjectWithTies) {
  // A V shape: the point on the bisector is equally near both edges.
  SpherixPolyline v({D(10, -10), D(0, 0), D(10, 10)});
  int next;
  SpherixPoint c = v.Project(D(10, 0).ToPoint(), &next);
  EXPECT_EQ(next, 1);  // the first of the equally near edges
  // A negative longitude shows that the point came from the western arm.
  EXPECT_LT(SpherixLatLng(c).lng(), 0);
  SpherixPolyline u({D(0, 0), D(0, 10), D(0, 20), D(0, 30)});
  c = u.Project(D(5, 15).ToPoint(), &next);
  // Longitude 15 lies between vertices 1 and 2.
  EXPECT_EQ(next, 2);
  EXPECT_NEAR(SpherixLatLng(c).lng() * kDegreesPerRadian, 15, 1e-12);
  c = u.Project(D(0, 40).ToPoint(), &next);
  // The nearest point is the last vertex, so the index is one past it.
  EXPECT_EQ(next, 4);
  EXPECT_EQ(c, u.vertex(3));
  // Vertices that compare with nothing (NaN) still give an index in range.
  SpherixPolyline nan_line;
  nan_line.Init(std::vector<SpherixPoint>(3, SpherixPoint(NAN, NAN, NAN)));
  nan_line.Project(D(0, 0).ToPoint(), &next);
  EXPECT_GE(next, 1);
  EXPECT_LE(next, 3);
  SpherixPolyline single({D(3, 4)});
  c = single.Project(D(0, 0).ToPoint(), &next);
  EXPECT_EQ(next, 1);
}

TEST(SpherixPolylineTest, IsOnRightAndTurnAngle) {
  SpherixPolyline east({D(0, 0), D(0, 10)});
  // South of an eastbound line is its right-hand side.
  EXPECT_TRUE(east.IsOnRight(D(-1, 5).ToPoint()));
  EXPECT_FALSE(east.IsOnRight(D(1, 5).ToPoint()));
  EXPECT_TRUE(east.IsOnRight(D(-1, 20).ToPoint()));  // past the end, last edge decides
  SpherixPolyline bend({D(0, 0), D(0, 10), D(10, 10)});  // turns left at (0, 10)
  // A point equal to an inner vertex is on neither side, and the answer is false.
  EXPECT_FALSE(bend.IsOnRight(bend.vertex(1)));
  // The nearest place is the bend itself, so this goes through the wedge test rather than a single
  // edge.
  EXPECT_TRUE(bend.IsOnRight(D(-1, 11).ToPoint()));
  // Inside the bend, to the left of both edges.
  EXPECT_FALSE(bend.IsOnRight(D(1, 9).ToPoint()));
  SpherixPoint a = D(0, 0).ToPoint(), b = D(0, 10).ToPoint(), c = D(0, 20).ToPoint();
  EXPECT_NEAR(SpherixPolyline::TurnAngle(a, b, c), 0, 1e-15);
  SpherixPoint left = D(10, 10).ToPoint();
  double t = SpherixPolyline::TurnAngle(a, b, left);
  // Turning from east to north is a left turn of 90 degrees, hence positive.
  EXPECT_NEAR(t, M_PI / 2, 1e-12);
  // Exact equality is intended: reversing the path must flip the sign and change nothing else.
  EXPECT_EQ(SpherixPolyline::TurnAngle(left, b, a), -t);
}

TEST(SpherixPolylineTest, Validation) {
  struct Case {
    std::vector<SpherixPoint> vertices;
    int code;
    const char* text;
  } cases[] = {
      {{SpherixPoint(1, 0, 0), SpherixPoint(0, 1, 0)}, 0, ""},
      {{SpherixPoint(1, 0, 0), SpherixPoint(0, 2, 0)}, 1, "Vertex 1 is not unit length"},
      {{SpherixPoint(1, 0, 0), SpherixPoint(0, 1, 0), SpherixPoint(0, 1, 0)}, 2,
       "Vertices 1 and 2 are identical"},
      {{SpherixPoint(0, 0, 1), SpherixPoint(0, 0, -1)}, 3, "Vertices 0 and 1 are antipodal"},
  };
  for (const Case& c : cases) {
    SpherixPolyline line;
    line.Init(c.vertices);
    // A fresh error for each case: the valid line never writes to it, so code 0 and the empty text
    // are its initial state.
    SpherixError error;
    EXPECT_EQ(line.FindValidationError(&error), c.code != 0);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(error.text(), c.text);
    EXPECT_EQ(line.IsValid(), c.code == 0);
  }
}

TEST(SpherixPolylineTest, RegionOperations) {
  SpherixPolyline empty;
  SpherixCell face0(SpherixCellId::FromFace(0));
  // An empty line must be turned away before its first vertex is used.
  EXPECT_FALSE(empty.MayIntersect(face0));
  EXPECT_TRUE(empty.GetRectBound().IsEmpty());
  // Through a cell with no vertex inside it.
  SpherixCell cell(SpherixCellId::FromPoint(D(0.5, 0.5).ToPoint()).parent(8));
  SpherixPoint centre = cell.GetCenter();
  SpherixLatLng cl(centre);
  // 0.1 radians is about 5.7 degrees, so both ends fall well outside the cell and only the edge
  // crossing tests can find the overlap.
  SpherixPolyline through({SpherixLatLng(cl.lat(), cl.lng() - 0.1), SpherixLatLng(cl.lat(), cl.lng() + 0.1)});
  EXPECT_FALSE(cell.Contains(through.vertex(0)));
  EXPECT_FALSE(cell.Contains(through.vertex(1)));
  EXPECT_TRUE(through.MayIntersect(cell));
  SpherixPolyline away({D(40, 40), D(41, 41)});
  EXPECT_FALSE(away.MayIntersect(cell));
  EXPECT_FALSE(through.Contains(cell));
  EXPECT_FALSE(through.ContainsPoint(through.vertex(0)));
  SpherixLatLngRect bound = through.GetRectBound();
  // The arc bows poleward between its ends, so the bound has to reach beyond the vertices' shared
  // latitude while still including it.
  EXPECT_TRUE(bound.Contains(centre));
  EXPECT_TRUE(through.GetCapBound().Contains(centre));
}

TEST(SpherixPolylineTest, EncodeDecode) {
  SpherixPolyline line({D(1, 2), D(3, 4), D(-5, 170)});
  ByteEncoder encoder;
  line.Encode(&encoder);
  // The header takes 5 bytes and each vertex 24, which makes 77.
  ASSERT_EQ(encoder.length(), 5u + 24 * 3);
  std::string bytes(encoder.base(), encoder.length());
  SpherixPolyline back;
  SpherixDecoder decoder(bytes.data(), bytes.size());
  ASSERT_TRUE(back.Decode(&decoder));
  ASSERT_EQ(back.num_vertices(), 3);
  // The comparison is exact because the doubles are stored unrounded.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.vertex(i), line.vertex(i));
  SpherixPolyline copy(back);
  // Different addresses show that the copy has its own array; sharing one would free it twice.
  EXPECT_NE(&copy.vertex(0), &back.vertex(0));
  // The lengths are no input, one byte less than the header, and one byte less than the last
  // vertex needs.
  for (size_t n : {size_t{0}, size_t{4}, bytes.size() - 1}) {
    SpherixDecoder short_input(bytes.data(), n);
    EXPECT_FALSE(back.Decode(&short_input)) << n;
  }
  std::string v2 = bytes;
  // Byte 0 holds the version, and 2 is above the highest accepted.
  v2[0] = 2;
  SpherixDecoder bad_version(v2.data(), v2.size());
  EXPECT_FALSE(back.Decode(&bad_version));
  // A huge count with 100 bytes left fails before any allocation.
  std::string huge(105, '\0');
  huge[0] = 1;
  // The 100 bytes after the header hold at most 100 / 24 = 4 vertices.
  uint32_t count = 1000000;
  memcpy(&huge[1], &count, 4);
  SpherixDecoder huge_decoder(huge.data(), huge.size());
  EXPECT_FALSE(back.Decode(&huge_decoder));
  // The largest 32-bit count would become negative if it were converted to int before the check.
  count = 0xFFFFFFFFu;
  memcpy(&huge[1], &count, 4);
  SpherixDecoder max_decoder(huge.data(), huge.size());
  EXPECT_FALSE(back.Decode(&max_decoder));
}

}  // namespace
