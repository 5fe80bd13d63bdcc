/*
 * Checks the pixel reader, the spherical projection and the two lookup maps on images small enough
 * to work out by hand. MakeMap builds the raw images, and TwoPlanes and MakePlane wrap them into
 * depth maps whose expected hits follow from one plane. The projection tests come before the depth
 * tests, which use the default projection's directions as their reference.
 */
#include "render/photo/pano/depth_map.h"

#include <cmath>
#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "render/photo/pano/projection.h"

namespace vzd_photo {
namespace pano {
namespace {

// Does not check `data` against the size, so tests can build maps that are too short or have a
// negative width.
api::Map MakeMap(int width, int height, int bytes_per_pixel, const std::string& data) {
  api::Map map;
  map.mutable_size()->set_width(width);
  map.mutable_size()->set_height(height);
  map.set_bytes_per_pixel(bytes_per_pixel);
  map.set_data(data);
  return map;
}

// 4 x 3 pixels of one byte: row r, column c holds 10·r + c.
api::Map Grid() {
  std::string data;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) data.push_back(static_cast<char>(10 * r + c));
  }
  return MakeMap(4, 3, 1, data);
}

TEST(MapValueTest, ColumnsWrapRowsClampOutsideReadsZero) {
  const api::Map grid = Grid();
  // Expected values name the pixel read: 11 is row 1, column 1, and 20 is row 2, column 0. In {1.0
  // / 3, -3.0} the column is 1 and the row clamps to 0, which gives 1. 1e300 is finite but its
  // column does not fit 32 bits, so it takes a different early return from NaN and infinity.
  struct Case {
    double u, v;
    uint32_t expected;
  } cases[] = {
      {0, 0, 0},
      {1.0, 0, 3},           // u = 1 reads column w - 1
      {3.4 / 3, 0, 3},       // floor(3.4 + 0.5) = 3
      {3.5 / 3, 0, 0},       // column 4 = w wraps to 0
      {5.0 / 3, 0.5, 11},    // column 5 wraps to 1
      {-0.2, 0, 0},          // column -1: not wrapped to a valid column
      {0, 1.0, 20},
      {0, 7.0, 20},          // rows clamp
      {1.0 / 3, -3.0, 1},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0},
      {0.5, std::numeric_limits<double>::infinity(), 0},
      {1e300, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MapValue(grid, c.u, c.v), c.expected) << c.u << "," << c.v;
}

TEST(MapValueTest, ValuesAreLittleEndianOfBytesPerPixel) {
  // u = 1 reads the second pixel, whose offset equals the pixel size: at 3 bytes per pixel it
  // covers bytes 04 05 06, read as 0x060504.
  const std::string data = "\x01\x02\x03\x04\x05\x06\x07\x08";
  EXPECT_EQ(MapValue(MakeMap(2, 1, 4, data), 1, 0), 0x08070605u);
  EXPECT_EQ(MapValue(MakeMap(2, 1, 3, data), 1, 0), 0x060504u);
  EXPECT_EQ(MapValue(MakeMap(2, 1, 2, data), 1, 0), 0x0403u);
  // Pixel sizes outside 1 to 4 read 0 whatever the data holds.
  for (int bytes : {0, 5, -1}) EXPECT_EQ(MapValue(MakeMap(2, 1, bytes, data), 1, 0), 0u) << bytes;
  // A map whose data is shorter than its size says.
  EXPECT_EQ(MapValue(MakeMap(3, 3, 1, "abc"), 0, 1), 0u);
  // The three bytes fill just row 0: u = 0.5 gives column floor(0.5 * 2 + 0.5) = 1, which is 'b',
  // while v = 1 above needs offset 6.
  EXPECT_EQ(MapValue(MakeMap(3, 3, 1, "abc"), 0.5, 0), static_cast<uint32_t>('b'));
  // Nine bytes are present, so it is the negative width that makes this read 0.
  EXPECT_EQ(MapValue(MakeMap(-3, 3, 1, "abcdefghi"), 0, 0), 0u);
  EXPECT_TRUE(MapIsEmpty(MakeMap(0, 3, 1, "abc")));
  EXPECT_TRUE(MapIsEmpty(MakeMap(3, 3, 1, "")));
  EXPECT_FALSE(MapIsEmpty(MakeMap(3, 1, 1, "abc")));
}

TEST(SphericalProjectionTest, ToImageUndoesToDirection) {
  const SphericalProjection projections[] = {{}, {0.5, 0.25, 0.1, 0.3}};
  for (const auto& p : projections) {
    // The v values stop short of 0 and 1: at a pole of the default projection every u gives the
    // same direction, so u could not be recovered.
    for (double u : {0.05, 0.3, 0.5, 0.77}) {
      for (double v : {0.01, 0.4, 0.99}) {
        const ImagePoint back = p.ToImage(p.ToDirection(u, v, 3.5));
        EXPECT_NEAR(back.u, u, 1e-12);
        EXPECT_NEAR(back.v, v, 1e-12);
        EXPECT_NEAR(back.r, 3.5, 1e-12);
      }
    }
  }
  // Pins the local frame the depth tests rely on: the image centre looks along +y, +x is to the
  // right and +z is up.
  const math::Vector3 heading = SphericalProjection().ToDirection(0.5, 0.5, 1);
  EXPECT_NEAR(heading.y, 1, 1e-15);
  EXPECT_NEAR(heading.x, 0, 1e-15);
  EXPECT_NEAR(SphericalProjection().ToDirection(0.75, 0.5, 1).x, 1, 1e-15);  // clockwise: right
  EXPECT_NEAR(SphericalProjection().ToDirection(0.2, 0, 1).z, 1, 1e-15);     // v = 0 is up
}

// Compares the analytic derivative with a central difference over 2h. Its error shrinks with h
// squared, so at h = 1e-6 the 1e-6 tolerance leaves ample room.
TEST(SphericalProjectionTest, DerivativeMatchesDifferences) {
  const SphericalProjection p(0.5, 0.25, 0.1, 0.3);
  const double u = 0.3, v = 0.6, r = 2, h = 1e-6;
  for (int axis : {0, 1}) {
    const math::Vector3 d = p.Derivative(axis, u, v, r);
    const math::Vector3 a = p.ToDirection(u + (axis == 0 ? h : 0), v + (axis == 1 ? h : 0), r);
    const math::Vector3 b = p.ToDirection(u - (axis == 0 ? h : 0), v - (axis == 1 ? h : 0), r);
    const math::Vector3 numeric = math::Divide(math::Subtract(a, b), 2 * h);
    EXPECT_NEAR(d.x, numeric.x, 1e-6) << axis;
    EXPECT_NEAR(d.y, numeric.y, 1e-6) << axis;
    EXPECT_NEAR(d.z, numeric.z, 1e-6) << axis;
  }
  // Axis 2 is the radius: moving outwards by one metre moves the point by a unit vector. An axis
  // beyond that gives the zero vector.
  EXPECT_NEAR(math::Length(p.Derivative(2, u, v, r)), 1, 1e-15);
  EXPECT_EQ(math::Length(p.Derivative(3, u, v, r)), 0);
  EXPECT_TRUE(SphericalProjection().IsIdentity());
  // Even a 1e-9 change in one parameter must count as a different projection.
  EXPECT_FALSE(SphericalProjection(1, 1, 0, 1e-9).IsIdentity());
}

// A depth map of 2 x 1 pixels: the left half sees plane 1, the right half
// plane `right`.
api::PlanarDepthMap TwoPlanes(uint8_t right, const api::Plane& plane) {
  api::PlanarDepthMap depth;
  *depth.mutable_map() = MakeMap(2, 1, 1, std::string{'\x01', static_cast<char>(right)});
  // Fills index 0, which stands for "no plane", so that `plane` becomes index 1.
  depth.add_planes();
  *depth.add_planes() = plane;
  return depth;
}

api::Plane MakePlane(float x, float y, float z, float d) {
  api::Plane plane;
  plane.set_normal_x(x);
  plane.set_normal_y(y);
  plane.set_normal_z(z);
  plane.set_distance(d);
  return plane;
}

TEST(DepthMapTest, IntersectCases) {
  // Plane y = 20 in front (the heading is +y), seen at u = 0.5 (the left pixel after the half-pixel shift).
  struct Case {
    const char* what;
    api::PlanarDepthMap depth;
    double u;
    double distance;
    math::Vector3 normal;
  } cases[] = {
      {"one plane is empty", [] {
         // One plane counts as empty even though the pixel holds index 1: the distance is the 250
         // fallback and the normal is the view direction reversed, not the plane's.
         api::PlanarDepthMap d;
         *d.mutable_map() = MakeMap(1, 1, 1, "\x01");
         *d.add_planes() = MakePlane(0, 1, 0, 20);
         return d;
       }(), 0.5, 250, {0, -1, 0}},
      {"facing the viewer", TwoPlanes(1, MakePlane(0, -1, 0, 20)), 0.5, 20, {0, -1, 0}},
      {"facing away flips", TwoPlanes(1, MakePlane(0, 1, 0, 20)), 0.5, 20, {0, -1, 0}},
      {"through the centre", TwoPlanes(1, MakePlane(0, 1, 0, 0)), 0.5, 0.1, {0, -1, 0}},
      {"nearly parallel", TwoPlanes(1, MakePlane(1e-6f, 0, 1, 20)), 0.5, 500, {1e-6f, 0, 1}},
      {"index 0 is sky", TwoPlanes(0, MakePlane(0, 1, 0, 20)), 0.75, 500, {0, 0, 0}},
      {"index beyond the planes", TwoPlanes(9, MakePlane(0, 1, 0, 20)), 0.75, 500, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const DepthMap map(c.depth);
    const SurfaceHit hit = map.Intersect(c.u, 0.5);
    const math::Vector3 dir = SphericalProjection().ToDirection(c.u, 0.5, 1);
    EXPECT_NEAR(math::Length(hit.point), c.distance, 1e-9) << c.what;
    // Length alone would accept a point in the wrong direction, so the point must also lie on the
    // viewing ray.
    EXPECT_NEAR(math::Dot(math::Normalize(hit.point), dir), 1, 1e-12) << c.what;
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-6) << c.what;
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-6) << c.what;
    EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-6) << c.what;
    EXPECT_NEAR(map.Distance(c.u, 0.5), c.distance, 1e-9) << c.what;
  }
  // Seen edge-on through the centre, the plane gives 0/0: taken as far away.
  EXPECT_EQ(DepthMap(TwoPlanes(1, MakePlane(0, 0, 1, 0))).Distance(0.5, 0.5), 500);
  // A default-constructed map answers too, with the same fallback in any direction.
  EXPECT_EQ(DepthMap().Distance(0.3, 1.0), 250);
  EXPECT_TRUE(DepthMap().IsEmpty());
}

TEST(PanoMapTest, LookupCases) {
  api::ClickToGoMap click;
  *click.mutable_map() = MakeMap(3, 1, 1, std::string("\x00\x01\x05", 3));
  // Target order matters: the pixel value is the index, so 0 means "first" here rather than
  // nothing.
  click.add_targets()->set_id("first");
  click.add_targets()->set_id("second");
  const PanoMap map(click);
  EXPECT_EQ(map.Lookup(0, 0.5).id(), "first");
  EXPECT_EQ(map.Lookup(0.5, 0.5).id(), "second");
  EXPECT_FALSE(map.Lookup(1, 0.5).has_id());  // 5 is beyond the targets
  // Column floor(-2 + 0.5) = -2 stays negative after wrapping.
  EXPECT_EQ(map.Lookup(-1, 0.5).id(), "first");  // outside the image reads 0: the first target
  EXPECT_FALSE(PanoMap().Lookup(0, 0).has_id());
  api::ClickToGoMap no_targets;
  *no_targets.mutable_map() = click.map();
  // The image is valid here; the missing targets alone make the result empty.
  EXPECT_FALSE(PanoMap(no_targets).Lookup(0, 0.5).has_id());
}

}  // namespace
}  // namespace pano
}  // namespace vzd_photo
