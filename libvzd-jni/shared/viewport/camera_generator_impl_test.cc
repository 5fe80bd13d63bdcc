#include "shared/viewport/camera_generator_impl.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace carmo_shared {
namespace viewport {
namespace {

constexpr double kRad = 0.017453292519943295;
constexpr float kFov = 13.1f;
constexpr double k100m = 100 / 6371010.0;

// A square of side radians around the point (degrees).
SpherixLatLngRect Box(double lat, double lng, double side) {
  return SpherixLatLngRect::FromCenterSize(SpherixLatLng::FromDegrees(lat, lng), SpherixLatLng(side, side));
}

geom::Camera Current(double lat, double lng, double altitude, int32_t width = 1024, int32_t height = 768,
                     float tilt = 0) {
  geom::Camera c;
  c.mutable_location()->set_lat_degrees(lat);
  c.mutable_location()->set_lng_degrees(lng);
  c.mutable_location()->set_altitude_meters(altitude);
  c.mutable_size()->set_width(width);
  c.mutable_size()->set_height(height);
  c.set_fov_degrees(kFov);
  c.mutable_rotation()->set_tilt_degrees(tilt);
  return c;
}

TEST(CameraGeneratorTest, Cameras) {
  // At zoom 20 on the equator 1024 x 768 pixels show 152 m x 114 m.
  const geom::Camera at_18_4 = Current(0, 10, AltitudeForZoom(768, 18.4, 0, kFov));
  const geom::Camera at_20 = Current(0, 10, AltitudeForZoom(768, 20, 0, kFov));
  const geom::Camera at_15 = Current(0, 10, AltitudeForZoom(768, 15, 0, kFov));
  const geom::Camera elsewhere = Current(-30, 100, AltitudeForZoom(768, 18.4, -30, kFov));
  const geom::Camera big_screen = Current(0, 0, 1000, 2560, 1600);
  const SpherixLatLngRect large = Box(10, 20, 0.02);
  std::vector<SpherixLatLngRect> eleven(10, Box(40, 10, k100m));
  eleven.push_back(Box(-40, -100, k100m));
  const struct {
    std::string name;
    std::vector<SpherixLatLngRect> viewports;
    const geom::Camera* current;
    double zoom;  // of the small cases; 0 for fitted ones
    double lat, lng;
    int32_t width, height;
    double altitude;  // the fitted cases' altitude
  } cases[] = {
      {"no camera", {Box(40, 10, k100m)}, nullptr, 17, 40, 10, 1024, 768, 0},
      {"camera at 18.4", {Box(0, 10, k100m)}, &at_18_4, 18.4, 0, 10, 1024, 768, 0},
      {"camera at 20", {Box(0, 10, k100m)}, &at_20, 19, 0, 10, 1024, 768, 0},
      {"camera at 15", {Box(0, 10, k100m)}, &at_15, 17, 0, 10, 1024, 768, 0},
      {"camera at 18.4 not showing it", {Box(0, 10.01, k100m)}, &at_18_4, 17, 0, 10.01, 1024, 768, 0},
      {"camera elsewhere", {Box(40, 10, k100m)}, &elsewhere, 17, 40, 10, 1024, 768, 0},
      {"near the pole", {Box(87, 10, k100m)}, nullptr, 17, 85, 10, 1024, 768, 0},
      {"first ten only", eleven, nullptr, 17, 40, 10, 1024, 768, 0},
      {"fitted", {large}, nullptr, 0, 10, 20, 1024, 768, CameraFromRect(large, 1024, 768, kFov).location().altitude_meters()},
      {"fitted on a big screen", {large}, &big_screen, 0, 10, 20, 2560, 1600,
       1.7 * CameraFromRect(large, 2560, 1600, kFov).location().altitude_meters()},
  };
  CameraGeneratorImpl generator;
  for (const auto& c : cases) {
    const geom::Camera camera = generator.GenerateCamera(c.viewports, c.current);
    EXPECT_EQ(camera.fov_degrees(), 13.1f) << c.name;
    EXPECT_EQ(camera.size().width(), c.width) << c.name;
    EXPECT_EQ(camera.size().height(), c.height) << c.name;
    EXPECT_NEAR(camera.location().lat_degrees(), c.lat, 1e-9) << c.name;
    EXPECT_NEAR(camera.location().lng_degrees(), c.lng, 1e-9) << c.name;
    if (c.zoom != 0) {
      EXPECT_FALSE(camera.has_rotation()) << c.name;
      EXPECT_NEAR(camera.location().altitude_meters(), AltitudeForZoom(c.height, c.zoom, c.lat, kFov),
                  1e-9 * camera.location().altitude_meters())
          << c.name;
    } else {
      EXPECT_TRUE(camera.has_rotation()) << c.name;
      EXPECT_DOUBLE_EQ(camera.location().altitude_meters(), c.altitude) << c.name;
    }
  }
}

TEST(CameraGeneratorTest, NothingWithAnAreaGivesTheEmptyCamera) {
  CameraGeneratorImpl generator;
  const geom::Camera none = generator.GenerateCamera({}, nullptr);
  EXPECT_FALSE(none.has_location());
  EXPECT_EQ(none.SerializeAsString(), "");
  EXPECT_FALSE(generator.GenerateCamera({SpherixLatLngRect::Empty()}, nullptr).has_location());
}

TEST(CameraGeneratorTest, ACameraWithoutSizeKeepsSizeZeroAndZoomZero) {
  CameraGeneratorImpl generator;
  geom::Camera sizeless = Current(0, 0, 1000);
  sizeless.clear_size();
  const geom::Camera camera = generator.GenerateCamera({Box(10, 20, 0.02)}, &sizeless);
  EXPECT_EQ(camera.size().width(), 0);
  EXPECT_EQ(camera.size().height(), 0);
  EXPECT_EQ(camera.location().altitude_meters(), 0);  // zoom 0 over a height of 0
  const geom::Camera fitted = CameraFromRect(Box(10, 20, 0.02), 0, 768, kFov);
  EXPECT_EQ(fitted.location().altitude_meters(), AltitudeForZoom(768, 0, 10, kFov));
}

TEST(CameraFromRectTest, AcrossTheAntimeridianFitsTheShortWay) {
  const SpherixLatLngRect crossing(SpherixLineInterval(-5 * kRad, 5 * kRad),
                                   SpherixCircleInterval(170 * kRad, -170 * kRad));
  const geom::Camera camera = CameraFromRect(crossing, 1024, 768, kFov);
  const int zoom = static_cast<int>(std::floor(FitZoom(1024, 768, -5, 170, 5, 190) + 0.01));
  EXPECT_EQ(zoom, static_cast<int>(std::floor(std::log2(1024 / (MercatorX(190) - MercatorX(170))) + 0.01)));
  EXPECT_EQ(zoom, 6);  // 20 degrees; 340 would give 1
  EXPECT_NEAR(std::fabs(camera.location().lng_degrees()), 180, 1e-9);
  EXPECT_DOUBLE_EQ(camera.location().altitude_meters(), AltitudeForZoom(768, zoom, 0, kFov));
  EXPECT_EQ(camera.rotation().tilt_degrees(), 0);
}

TEST(CameraMathTest, ZoomAndAltitudeAreInverse) {
  for (double zoom : {3.0, 12.5, 19.0}) {
    EXPECT_NEAR(ZoomForAltitude(768, AltitudeForZoom(768, zoom, 35, kFov), 35, kFov), zoom, 1e-9);
  }
  EXPECT_EQ(ZoomForAltitude(768, 1e12, 0, kFov), 0);
  EXPECT_EQ(MercatorX(-180), 0);
  EXPECT_EQ(MercatorX(180), 256);
  EXPECT_EQ(MercatorY(0), 128);
  EXPECT_EQ(MercatorY(89), MercatorY(88));  // clamped
}

TEST(IsValidCameraTest, RangesAndNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const geom::Camera good = Current(10, 20, 100);
  EXPECT_TRUE(IsValidCamera(good));
  const struct {
    const char* name;
    void (*spoil)(geom::Camera*, double nan);
  } cases[] = {
      {"NaN latitude", [](geom::Camera* c, double n) { c->mutable_location()->set_lat_degrees(n); }},
      {"NaN longitude", [](geom::Camera* c, double n) { c->mutable_location()->set_lng_degrees(n); }},
      {"NaN altitude", [](geom::Camera* c, double n) { c->mutable_location()->set_altitude_meters(n); }},
      {"NaN tilt", [](geom::Camera* c, double n) { c->mutable_rotation()->set_tilt_degrees(static_cast<float>(n)); }},
      {"NaN fov", [](geom::Camera* c, double n) { c->set_fov_degrees(static_cast<float>(n)); }},
      {"latitude 91", [](geom::Camera* c, double) { c->mutable_location()->set_lat_degrees(91); }},
      {"longitude -181", [](geom::Camera* c, double) { c->mutable_location()->set_lng_degrees(-181); }},
      {"below the deepest ground", [](geom::Camera* c, double) { c->mutable_location()->set_altitude_meters(-10899); }},
      {"fov 0.5", [](geom::Camera* c, double) { c->set_fov_degrees(0.5f); }},
      {"fov 180", [](geom::Camera* c, double) { c->set_fov_degrees(180); }},
      {"width 0", [](geom::Camera* c, double) { c->mutable_size()->set_width(0); }},
      {"tilt 181", [](geom::Camera* c, double) { c->mutable_rotation()->set_tilt_degrees(181); }},
      {"roll 360", [](geom::Camera* c, double) { c->mutable_rotation()->set_roll_degrees(360); }},
      {"no height", [](geom::Camera* c, double) { c->mutable_size()->clear_height(); }},
      {"no altitude", [](geom::Camera* c, double) { c->mutable_location()->clear_altitude_meters(); }},
      {"no fov", [](geom::Camera* c, double) { c->clear_fov_degrees(); }},
  };
  for (const auto& c : cases) {
    geom::Camera camera = good;
    c.spoil(&camera, nan);
    EXPECT_FALSE(IsValidCamera(camera)) << c.name;
    EXPECT_TRUE(VisibleRect(camera).IsEmpty()) << c.name;
  }
  geom::Camera unrotated = good;
  unrotated.clear_rotation();
  EXPECT_TRUE(IsValidCamera(unrotated));
}

TEST(VisibleRectTest, StraightDownTheScreenCentredOnTheLocation) {
  // At tilt 0 the half-height on the ground is altitude x tan(fov / 2).
  const double altitude = 10000;
  const SpherixLatLngRect rect = VisibleRect(Current(30, 40, altitude));
  const double half_lat = altitude * std::tan(kFov * kRad / 2) / 6371010;
  EXPECT_NEAR(rect.GetCenter().lat(), 30 * kRad, 1e-9);
  EXPECT_NEAR(rect.GetCenter().lng(), 40 * kRad, 1e-9);
  EXPECT_NEAR(rect.lat().GetLength() / 2, half_lat, half_lat * 1e-3);
  // The width is 4/3 of the height on the ground, wider in longitude by 1/cos(lat).
  EXPECT_NEAR(rect.lng().GetLength() / 2, half_lat * 4 / 3 / std::cos(30 * kRad), half_lat * 1e-2);
}

TEST(VisibleRectTest, TiltedOverSixtyFiveDegreesIsAFixedBox) {
  const SpherixLatLngRect rect = VisibleRect(Current(30, 40, 500, 1024, 768, 70));
  EXPECT_NEAR(rect.lat_lo(), 29.91 * kRad, 1e-12);
  EXPECT_NEAR(rect.lat_hi(), 30.09 * kRad, 1e-12);
  EXPECT_NEAR(rect.lng_lo(), 39.85 * kRad, 1e-12);
  EXPECT_NEAR(rect.lng_hi(), 40.15 * kRad, 1e-12);
  const SpherixLatLngRect wrapped = VisibleRect(Current(0, 179.9, 500, 1024, 768, 70));
  EXPECT_TRUE(wrapped.lng().IsInverted());
  EXPECT_TRUE(wrapped.Contains(SpherixLatLng::FromDegrees(0, -179.95)));
}

TEST(VisibleRectTest, NearThePoleTheCapIsShrunk) {
  // The cap holding the screen reaches over the pole; halved below 1 degree
  // it stays around the centre.
  const SpherixLatLngRect rect = VisibleRect(Current(88.5, 0, 400000));
  EXPECT_FALSE(rect.lng().IsFull());
  EXPECT_LT(rect.lat().GetLength(), 2 * kRad);
  EXPECT_NEAR(rect.GetCenter().lat(), 88.5 * kRad, 1e-9);
  EXPECT_TRUE(rect.Contains(SpherixLatLng::FromDegrees(88.5, 0)));
}

}  // namespace
}  // namespace viewport
}  // namespace carmo_shared
