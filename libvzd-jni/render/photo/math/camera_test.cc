/*
 * Checks coordinate ranges, geographic conversions, cameras, photo poses and cameras seen from
 * photos against answers that can be worked out by hand. Two builders fill the location and camera
 * messages, and a component-wise comparison judges the vectors that come back. Many cases sit at
 * latitude 0, longitude 0, where world x points up, y east and z north, so expected directions can
 * be read straight off the axes. The tests share no state and may run in any order.
 */
#include "render/photo/math/camera.h"

#include <cmath>
#include <limits>

#include "gtest/gtest.h"

namespace vzd_photo {
namespace math {
namespace {

// Longitude comes first here, as in GeoPoint, but latitude comes first in Degrees below. Roll
// stays unset, and the default size gives an aspect ratio of 2.
carmo_shared::geom::Camera MakeCamera(double lng, double lat, double alt, float heading, float tilt,
                                      float fov = 60, int width = 200, int height = 100) {
  carmo_shared::geom::Camera camera;
  camera.mutable_location()->set_lng_degrees(lng);
  camera.mutable_location()->set_lat_degrees(lat);
  camera.mutable_location()->set_altitude_meters(alt);
  camera.mutable_rotation()->set_heading_degrees(heading);
  camera.mutable_rotation()->set_tilt_degrees(tilt);
  camera.mutable_size()->set_width(width);
  camera.mutable_size()->set_height(height);
  camera.set_fov_degrees(fov);
  return camera;
}

carmo_shared::geom::Location Degrees(double lat, double lng, double alt) {
  carmo_shared::geom::Location location;
  location.set_lat_degrees(lat);
  location.set_lng_degrees(lng);
  location.set_altitude_meters(alt);
  return location;
}

// The poles, the antimeridian and ±kMaxAltitude are the last values taken;
// the next double past each is not, nor any NaN or infinity.
TEST(RangeTest, LocationsUpToThePolesTheAntimeridianAndTheAltitudeLimit) {
  // Pins the number itself: the cases below are written in terms of kMaxAltitude and would move
  // along with it.
  EXPECT_EQ(1e9, kMaxAltitude);
  for (const double lat : {90.0, -90.0}) {
    for (const double lng : {180.0, -180.0}) {
      // -kEarthRadius is the altitude that means no position, and it has to pass the range check
      // too.
      for (const double alt : {kMaxAltitude, -kMaxAltitude, -kEarthRadius, 0.0}) {
        EXPECT_TRUE(LocationInRange(Degrees(lat, lng, alt))) << lat << " " << lng << " " << alt;
      }
    }
  }
  EXPECT_TRUE(LocationInRange(carmo_shared::geom::Location()));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // nextafter gives the adjacent double, so a bound that is off by the smallest step shows up.
  // 1e308 and -3.4e38 are finite, which catches a check that only looks for NaN and infinity.
  const carmo_shared::geom::Location refused[] = {
      Degrees(std::nextafter(90.0, 91.0), 0, 0),  Degrees(std::nextafter(-90.0, -91.0), 0, 0),
      Degrees(0, std::nextafter(180.0, 181.0), 0), Degrees(0, std::nextafter(-180.0, -181.0), 0),
      Degrees(0, 0, std::nextafter(kMaxAltitude, inf)), Degrees(0, 0, std::nextafter(-kMaxAltitude, -inf)),
      Degrees(nan, 0, 0), Degrees(0, nan, 0), Degrees(0, 0, nan), Degrees(inf, 0, 0), Degrees(0, -inf, 0),
      Degrees(0, 0, inf), Degrees(1e308, 0, 0), Degrees(0, 0, -3.4e38)};
  for (const carmo_shared::geom::Location& l : refused) {
    EXPECT_FALSE(LocationInRange(l)) << l.lat_degrees() << " " << l.lng_degrees() << " " << l.altitude_meters();
  }
}

TEST(RangeTest, CamerasOfFiniteAnglesAndNoNegativeSide) {
  const float big = std::numeric_limits<float>::max();
  // Angles only have to be finite to pass; even the largest float is accepted, and bringing tilt
  // and field of view into range is left to CameraView.
  EXPECT_TRUE(CameraInRange(MakeCamera(180, -90, kMaxAltitude, big, -big, big), true));
  EXPECT_TRUE(CameraInRange(MakeCamera(0, 0, 0, 0, 90, 60, 1, 1), true));
  EXPECT_TRUE(CameraInRange(MakeCamera(0, 0, 0, 0, 90, 60, 0, 0), false));
  // The same empty camera passes here and fails on the next line: it has no pixel to read a screen
  // point through.
  EXPECT_TRUE(CameraInRange(carmo_shared::geom::Camera(), false));
  EXPECT_FALSE(CameraInRange(carmo_shared::geom::Camera(), true));
  EXPECT_FALSE(CameraInRange(MakeCamera(0, 0, 0, 0, 90, 60, 0, 1), true));
  EXPECT_FALSE(CameraInRange(MakeCamera(0, 0, 0, 0, 90, 60, 1, 0), true));
  EXPECT_FALSE(CameraInRange(MakeCamera(0, 0, 0, 0, 90, 60, -1, 1), false));
  // The most negative int has no positive counterpart, so a check that negated the side would
  // overflow.
  EXPECT_FALSE(CameraInRange(MakeCamera(0, 0, 0, 0, 90, 60, 1, std::numeric_limits<int>::min()), false));
  EXPECT_FALSE(CameraInRange(MakeCamera(0, std::nextafter(90.0, 91.0), 0, 0, 90), false));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const float bad : {nan, inf, -inf}) {
    EXPECT_FALSE(CameraInRange(MakeCamera(0, 0, 0, bad, 90), false));
    EXPECT_FALSE(CameraInRange(MakeCamera(0, 0, 0, 0, bad), false));
    EXPECT_FALSE(CameraInRange(MakeCamera(0, 0, 0, 0, 90, bad), false));
    // MakeCamera takes no roll, so it is set on the finished message.
    carmo_shared::geom::Camera rolled = MakeCamera(0, 0, 0, 0, 90);
    rolled.mutable_rotation()->set_roll_degrees(bad);
    EXPECT_FALSE(CameraInRange(rolled, false));
  }
}

// The tolerance is absolute and applies to each component: metres for positions, roughly radians
// for unit directions.
void ExpectNear(const Vector3& a, const Vector3& b, double tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(GeodesyTest, ToGeoUndoesToWorld) {
  // Order is longitude, latitude, altitude. The points include one half a degree from the south
  // pole and below the surface, where longitude is hardest to recover.
  const GeoPoint points[] = {{0, 0, 0}, {12.5, 47.25, 310}, {-170, -89.5, -20}, {179, 3, 1e4}};
  for (const GeoPoint& p : points) {
    const GeoPoint back = ToGeo(ToWorld(p));
    EXPECT_NEAR(back.lng, p.lng, 1e-9);
    EXPECT_NEAR(back.lat, p.lat, 1e-9);
    EXPECT_NEAR(back.alt, p.alt, 1e-6);
  }
  // The radius becomes exactly 0, so the position that means none maps to the zero vector without
  // rounding, whatever its angles.
  EXPECT_EQ(Length(ToWorld({30, 40, -kEarthRadius})), 0);
  ExpectNear(ToWorld({90, 0, 0}), {0, kEarthRadius, 0}, 1e-6);
  EXPECT_NEAR(ChordDistance({0, 0, 0}, {0, 0, 10}), 10, 1e-8);
}

TEST(GeodesyTest, BearingCases) {
  struct Case {
    double lat1, lng1, lat2, lng2, expected;
  } cases[] = {
      {0, 0, 0, 1, 90},    // east at the equator
      {0, 0, 0, -1, 270},  // west
      {0, 0, 1, 0, 0},     // north
      {10, 5, 9, 5, 180},  // south
      {0, 0, 1, 1, 45},
  };
  // The diagonal case wants 45 to within 1e-9, while the initial bearing of a great circle from
  // (0, 0) to (1, 1) would be about 44.996.
  for (const Case& c : cases) {
    EXPECT_NEAR(Bearing(c.lat1, c.lng1, c.lat2, c.lng2), c.expected, 1e-9) << c.lng2;
  }
  // The case after this one ends 5 m south of the pole: a north distance of -5 m over 10 m gives
  // acos(-0.5), which is 120 degrees.
  EXPECT_TRUE(std::isnan(Bearing(3, 4, 3, 4)));
  // At a pole the north distance alone, over 10 m, decides.
  EXPECT_NEAR(Bearing(90, 0, 90 - 5 / (kDegToRad * kEarthRadius), 0), std::acos(-0.5) / kDegToRad,
              1e-6);
}

TEST(CameraViewTest, LevelCameraAtTheOriginLooksNorth) {
  const CameraView view(MakeCamera(0, 0, 0, 0, 90));
  ExpectNear(view.eye(), {kEarthRadius, 0, 0}, 1e-6);
  // 90 times the single-precision degree factor is 4.4e-8 short of a right angle.
  ExpectNear(view.forward(), {0, 0, 1}, 1e-7);
  ExpectNear(view.up(), {1, 0, 0}, 1e-7);
  const CameraView east(MakeCamera(0, 0, 0, 90, 90));
  ExpectNear(east.forward(), {0, 1, 0}, 1e-7);
  // Zero angles pick up no error from the degree factor, so this direction can be held to 1e-9.
  const CameraView down(MakeCamera(0, 0, 0, 0, 0));
  ExpectNear(down.forward(), {-1, 0, 0}, 1e-9);
}

// Tilt is held to [0, 180] and field of view to [1, 179]. SetPerspective refuses an angle of 0,
// and 200 degrees would give it a negative scale, since cos(100°) < 0.
TEST(CameraViewTest, TiltAndFieldOfViewAreClamped) {
  struct Case {
    float tilt, fov, clamped_tilt, clamped_fov;
  } cases[] = {{200, 60, 180, 60}, {-10, 60, 0, 60}, {90, 0, 90, 1}, {90, 200, 90, 179}};
  for (const Case& c : cases) {
    const CameraView raw(MakeCamera(2, 3, 4, 10, c.tilt, c.fov));
    const CameraView clamped(MakeCamera(2, 3, 4, 10, c.clamped_tilt, c.clamped_fov));
    for (int i = 0; i < 16; ++i) {
      // Exact equality is right here: once clamped, both cameras must go through the same
      // arithmetic on the same numbers.
      EXPECT_EQ(raw.view_projection().m[i], clamped.view_projection().m[i]) << c.tilt << " " << i;
    }
  }
}

TEST(CameraViewTest, ScreenToNdcAndRays) {
  const CameraView view(MakeCamera(0, 0, 0, 0, 90, 90, 200, 100));
  const Vector2 corner = view.ScreenToNdc(0, 0);
  EXPECT_EQ(corner.x, -1);
  EXPECT_EQ(corner.y, 1);
  const Vector2 centre = view.ScreenToNdc(100, 50);
  EXPECT_EQ(centre.x, 0);
  EXPECT_EQ(centre.y, 0);
  ExpectNear(view.Ray(centre).direction, {0, 0, 1}, 1e-6);
  // The top edge of a 90° view is 45° up.
  ExpectNear(view.Ray({0, 1}).direction, {std::sqrt(0.5), 0, std::sqrt(0.5)}, 1e-6);
  // The field of view of 90 is vertical. With aspect 2 the half width is 2 · tan(45°) = 2, so the
  // horizontal angle is 2 · atan(2), about 126.9 degrees.
  EXPECT_NEAR(view.HorizontalFov(), 2 * std::atan(2.0) / kDegToRad, 1e-5);
}

TEST(CameraViewTest, IntersectPlaneCases) {
  const CameraView view(MakeCamera(0, 0, 0, 0, 90));
  const Vector3 eye = view.eye();
  // The plane z = 100 ahead (north), one behind, one parallel, a zero normal.
  const Vector3 hit = IntersectPlane(view, {0, 0}, {{0, 0, 1}, -100});
  // The tilt's 4.4e-8 shortfall moves the hit by only 4.4e-6 m over 100 m, well inside the
  // tolerance.
  ExpectNear(hit, {eye.x, 0, 100}, 1e-4);
  EXPECT_EQ(Length(IntersectPlane(view, {0, 0}, {{0, 0, 1}, 100})), 0);
  EXPECT_EQ(Length(IntersectPlane(view, {0, 0}, {{0, 1, 0}, -5})), 0);
  EXPECT_EQ(Length(IntersectPlane(view, {0, 0}, {{0, 0, 0}, -5})), 0);
}

TEST(CameraViewTest, CameraAtAndSettersUpdate) {
  // The message's own location (50, 50, 50) must give way to the point passed in.
  CameraView view = CameraAt({0, 0, 0}, MakeCamera(50, 50, 50, 0, 90));
  ExpectNear(view.eye(), {kEarthRadius, 0, 0}, 1e-6);
  // No Update() follows either setter, so the new axes appear only if the setter recomputes them
  // itself.
  view.SetHeading(90);
  ExpectNear(view.forward(), {0, 1, 0}, 1e-7);
  view.SetLocation({90, 0, 0});
  ExpectNear(view.eye(), {0, kEarthRadius, 0}, 1e-6);
}

TEST(PoseTest, LevelFrameAxesFollowTheHeading) {
  carmo_shared::geom::Location location;
  carmo_shared::geom::Rotation rotation;
  rotation.set_heading_degrees(90);
  const Pose pose = Pose::FromPhoto(location, rotation);
  EXPECT_EQ(pose.tilt, 90);
  ExpectNear(pose.origin, {kEarthRadius, 0, 0}, 1e-6);
  ExpectNear(pose.up_point, {kEarthRadius + 1, 0, 0}, 1e-6);
  // Local y is the heading (east), local x its right (south).
  ExpectNear(TransformDirection(pose.local_to_world, {0, 1, 0}), {0, 1, 0}, 1e-9);
  // At 1e-9 this leaves no room for the single-precision degree factor, whose error at 90 degrees
  // is 4.4e-8: a pose needs its angles in double precision.
  ExpectNear(TransformDirection(pose.local_to_world, {1, 0, 0}), {0, 0, -1}, 1e-9);
}

TEST(LocalViewTest, CameraAtThePoseSeesFromTheLocalOrigin) {
  carmo_shared::geom::Location location;
  location.set_lng_degrees(10);
  location.set_lat_degrees(20);
  carmo_shared::geom::Rotation rotation;
  rotation.set_heading_degrees(30);
  rotation.set_tilt_degrees(95);
  const Pose pose = Pose::FromPhoto(location, rotation);
  const CameraView camera(MakeCamera(10, 20, 0, 30, 90));
  const LocalView local(camera, pose);
  ExpectNear(local.eye(), {0, 0, 0}, 1e-6);
  // The photo is tilted 5° forward, so the level forward direction dips in its frame.
  ExpectNear(local.forward(), {0, std::cos(5 * kDegToRad), -std::sin(5 * kDegToRad)}, 1e-6);
  // Up stays perpendicular to the level forward direction above: cos 5° · sin 5° - sin 5° · cos 5°
  // = 0.
  ExpectNear(local.level_up(), {0, std::sin(5 * kDegToRad), std::cos(5 * kDegToRad)}, 1e-9);
  ExpectNear(local.LocalRay({0, 0}).direction, local.forward(), 1e-6);
  EXPECT_EQ(local.local_to_clip_floats()[5], static_cast<float>(local.local_to_clip().m[5]));
}

}  // namespace
}  // namespace math
}  // namespace vzd_photo
