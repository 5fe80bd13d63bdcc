#include "shared/viewport/camera_generator_impl.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "quality/scoring/viewport/viewport_math.h"
#include "util/geometry/spherix_cap.h"
#include "util/geometry/spherix_point.h"

namespace carmo_shared {
namespace viewport {
namespace {

using carmo_vzd_offline::search::ZoomEase;

constexpr double kPi = 3.141592653589793;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kEarthRadius = 6371010.0;
// The sphere below the deepest ground, and the highest ground above it.
constexpr double kLowestGroundRadius = 6360112.0;
constexpr double kLowestAltitude = -10898.0;
constexpr double kHighestGround = 8846.0;
constexpr double kMercatorLatLimit = 1.48442222974533;
constexpr float kDefaultFov = 13.1f;
constexpr int32_t kDefaultWidth = 1024;
constexpr int32_t kDefaultHeight = 768;
constexpr double kSmallSpan = 4.7088295262446614e-05;  // 300 m
constexpr double kMinZoom = 17;
constexpr double kMaxZoom = 19;
constexpr double kMaxCenterLat = 85;
constexpr size_t kMaxViewports = 10;
constexpr double kSteepTilt = 65;
constexpr double kSteepHalfLat = 0.09;
constexpr double kSteepHalfLng = 0.15;

// 4 x 4, row major, acting on column vectors.
using Matrix = std::array<double, 16>;

Matrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[r * 4 + k] * b[k * 4 + c];
      m[r * 4 + c] = s;
    }
  }
  return m;
}

Matrix RotateX(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
}

Matrix RotateY(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
}

Matrix RotateZ(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix Translate(double x, double y, double z) { return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1}; }

// The inverse from cofactors; the identity for a singular matrix.
Matrix Inverse(const Matrix& m) {
  Matrix inv;
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (det == 0) return Identity();
  for (double& v : inv) v /= det;
  return inv;
}

// A perspective camera built from a camera message, for unprojecting screen
// points onto the ground.
class CameraModel {
 public:
  explicit CameraModel(const geom::Camera& camera)
      : width_(camera.size().width()), height_(camera.size().height()) {
    const double lat = camera.location().lat_degrees() * kRadiansPerDegree;
    const double lng = camera.location().lng_degrees() * kRadiansPerDegree;
    const double altitude = camera.location().altitude_meters();
    const double heading = camera.rotation().heading_degrees() * kRadiansPerDegree;
    const double tilt = camera.rotation().tilt_degrees() * kRadiansPerDegree;
    const double half_fov = camera.fov_degrees() * kRadiansPerDegree * 0.5;
    const double aspect = static_cast<double>(width_) / height_;
    view_ = Multiply(RotateX(-tilt),
                     Multiply(Translate(0, 0, -(kEarthRadius + altitude)),
                              Multiply(RotateX(-kPi / 2),
                                       Multiply(RotateY(-heading), Multiply(RotateX(lat), RotateZ(-lng - kPi / 2))))));
    near_ = 0.95 * std::max(altitude - kHighestGround, 12.5 / std::tan(half_fov));
    far_ = FarDistance(altitude, tilt + std::atan(std::tan(half_fov) * std::sqrt(aspect * aspect + 1)));
    projection_ = Identity();
    if (far_ != near_ && aspect != 0 && std::sin(half_fov) != 0) {
      const double f = 1 / std::tan(half_fov);
      projection_ = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, -(far_ + near_) / (far_ - near_),
                     -2 * far_ * near_ / (far_ - near_), 0, 0, -1, 0};
    }
    inverse_ = Inverse(Multiply(projection_, view_));
  }

  // The ground point (on the sphere) seen at the screen point.
  SpherixLatLng GroundPoint(double x, double y) const {
    const double nx = 2 * x / width_ - 1;
    const double ny = -(2 * y / height_ - 1);
    const SpherixPoint from = Unproject(nx, ny, -1);
    const SpherixPoint to = Unproject(nx, ny, 1);
    const SpherixPoint dir = (to - from).Normalize();
    return SpherixLatLng(IntersectEarth(from, dir));
  }

 private:
  // Along the ray at the angle from the vertical down to the lowest ground;
  // the tangent distance when it misses, 0 from inside that sphere.
  static double FarDistance(double altitude, double angle) {
    const double d = kEarthRadius + altitude;
    if (d < kLowestGroundRadius) return 0;
    const double along = d * std::cos(angle);
    const double disc = kLowestGroundRadius * kLowestGroundRadius - d * d * std::sin(angle) * std::sin(angle);
    if (along <= 0 || disc < 0) return std::sqrt(d * d - kLowestGroundRadius * kLowestGroundRadius);
    return along - std::sqrt(disc);
  }

  SpherixPoint Unproject(double x, double y, double z) const {
    const Matrix& m = inverse_;
    const double w = m[12] * x + m[13] * y + m[14] * z + m[15];
    return SpherixPoint((m[0] * x + m[1] * y + m[2] * z + m[3]) / w, (m[4] * x + m[5] * y + m[6] * z + m[7]) / w,
                        (m[8] * x + m[9] * y + m[10] * z + m[11]) / w);
  }

  // The nearer crossing with the earth's sphere; the point below the origin
  // when the ray points away or starts inside; the point nearest the ray
  // when it misses.
  static SpherixPoint IntersectEarth(const SpherixPoint& origin, const SpherixPoint& dir) {
    const double b = origin.DotProd(dir);
    if (b >= 0 || origin.Norm2() < kEarthRadius * kEarthRadius) return origin.Normalize() * kEarthRadius;
    const SpherixPoint closest = origin + dir * -b;
    const double miss2 = closest.Norm2();
    if (miss2 > kEarthRadius * kEarthRadius) return closest.Normalize() * kEarthRadius;
    return origin + dir * (-b - std::sqrt(kEarthRadius * kEarthRadius - miss2));
  }

  double width_;
  double height_;
  Matrix view_;
  Matrix projection_;
  Matrix inverse_;
  double near_ = 0;
  double far_ = 0;
};

double Cot(double a) { return 1 / std::tan(a); }

// Longitude bounds wrapped into [-pi, pi] (the interval turns a lone -pi
// into pi), latitudes clamped to the poles.
SpherixLatLngRect RectFromBounds(double lat_lo, double lat_hi, double lng_lo, double lng_hi) {
  lng_lo = std::remainder(lng_lo, 2 * kPi);
  lng_hi = std::remainder(lng_hi, 2 * kPi);
  return SpherixLatLngRect(SpherixLineInterval(std::max(lat_lo, -kPi / 2), std::min(lat_hi, kPi / 2)),
                           SpherixCircleInterval(lng_lo, lng_hi));
}

bool ReachesPole(const SpherixLatLngRect& r) {
  return r.lat_hi() >= 89 * kRadiansPerDegree || r.lat_lo() <= -89 * kRadiansPerDegree;
}

// The stored size, 0 where missing; the default screen without a camera.
void ScreenSize(const geom::Camera* current, int32_t* width, int32_t* height) {
  if (current == nullptr) {
    *width = kDefaultWidth;
    *height = kDefaultHeight;
    return;
  }
  *width = current->size().width();
  *height = current->size().height();
}

}  // namespace

double AltitudeForZoom(double height, double zoom, double lat_degrees, double fov_degrees) {
  return Cot(fov_degrees * kRadiansPerDegree / 2) * (2 * kPi / (std::exp2(zoom) * 256)) * height * 0.5 *
         kEarthRadius * std::cos(lat_degrees * kRadiansPerDegree);
}

double ZoomForAltitude(double height, double altitude, double lat_degrees, double fov_degrees) {
  const double zoom =
      std::log2(Cot(fov_degrees * kRadiansPerDegree / 2) * height * 0.5 * 2 * kPi /
                (altitude / (std::cos(lat_degrees * kRadiansPerDegree) * kEarthRadius) * 256));
  return zoom < 0 ? 0 : zoom;
}

double MercatorX(double lng_degrees) { return (lng_degrees * kPi / 180 / kPi + 1) * 0.5 * 256; }

double MercatorY(double lat_degrees) {
  const double lat = std::max(-kMercatorLatLimit, std::min(lat_degrees * kPi / 180, kMercatorLatLimit));
  const double s = std::sin(lat);
  return (std::log((1 + s) / (1 - s)) * 0.5 / kPi + 1) * 0.5 * 256;
}

double FitZoom(double width, double height, double lat_lo, double lng_lo, double lat_hi, double lng_hi) {
  double x_hi = MercatorX(lng_hi);
  const double x_lo = MercatorX(lng_lo);
  if (x_hi < x_lo) x_hi += 256;
  return std::min(std::log2(width / (x_hi - x_lo)),
                  std::log2(height / std::fabs(MercatorY(lat_hi) - MercatorY(lat_lo))));
}

geom::Camera CameraFromRect(const SpherixLatLngRect& rect, int32_t width, int32_t height, float fov_degrees) {
  const double lat_lo = rect.lat_lo() * kDegreesPerRadian;
  const double lat_hi = rect.lat_hi() * kDegreesPerRadian;
  const double lng_lo = rect.lng_lo() * kDegreesPerRadian;
  double lng_hi = rect.lng_hi() * kDegreesPerRadian;
  while (lng_hi < lng_lo) lng_hi += 360;
  // log2 of a zero screen side, or of a box without extent, has no integer.
  int32_t zoom = 0;
  if (width > 0 && height > 0) {
    const double fit = std::floor(FitZoom(width, height, lat_lo, lng_lo, lat_hi, lng_hi) + 0.01);
    if (std::isfinite(fit)) zoom = static_cast<int32_t>(fit);
  }
  const SpherixLatLng center = rect.GetCenter();
  geom::Camera camera;
  geom::Location* location = camera.mutable_location();
  location->set_lat_degrees(center.lat() * kDegreesPerRadian);
  location->set_lng_degrees(center.lng() * kDegreesPerRadian);
  location->set_altitude_meters(AltitudeForZoom(height, zoom, location->lat_degrees(), fov_degrees));
  geom::Rotation* rotation = camera.mutable_rotation();
  rotation->set_heading_degrees(0);
  rotation->set_tilt_degrees(0);
  rotation->set_roll_degrees(0);
  camera.mutable_size()->set_width(width);
  camera.mutable_size()->set_height(height);
  camera.set_fov_degrees(fov_degrees);
  return camera;
}

bool IsValidCamera(const geom::Camera& camera) {
  if (!camera.has_location() || !camera.has_size() || !camera.has_fov_degrees()) return false;
  const geom::Location& l = camera.location();
  if (!l.has_lng_degrees() || !l.has_lat_degrees() || !l.has_altitude_meters()) return false;
  const geom::Size& s = camera.size();
  if (!s.has_width() || !s.has_height()) return false;
  if (!(l.lat_degrees() >= -90 && l.lat_degrees() <= 90)) return false;
  if (!(l.lng_degrees() >= -180 && l.lng_degrees() <= 180)) return false;
  if (!(l.altitude_meters() >= kLowestAltitude)) return false;
  if (!(camera.fov_degrees() >= 1 && camera.fov_degrees() <= 179)) return false;
  if (s.width() < 1 || s.height() < 1) return false;
  if (camera.has_rotation()) {
    const geom::Rotation& r = camera.rotation();
    if (!(r.tilt_degrees() >= 0 && r.tilt_degrees() <= 180)) return false;
    if (!(r.roll_degrees() >= 0 && r.roll_degrees() < 360)) return false;
  }
  return true;
}

SpherixLatLngRect VisibleRect(const geom::Camera& camera) {
  if (!IsValidCamera(camera)) return SpherixLatLngRect::Empty();
  const double lat = camera.location().lat_degrees();
  const double lng = camera.location().lng_degrees();
  if (camera.rotation().tilt_degrees() > kSteepTilt) {
    return RectFromBounds((lat - kSteepHalfLat) * kRadiansPerDegree, (lat + kSteepHalfLat) * kRadiansPerDegree,
                          (lng - kSteepHalfLng) * kRadiansPerDegree, (lng + kSteepHalfLng) * kRadiansPerDegree);
  }
  const CameraModel model(camera);
  const double w = camera.size().width();
  const double h = camera.size().height();
  const SpherixLatLng center = model.GroundPoint(w / 2, h / 2);
  const SpherixLatLng edges[4] = {model.GroundPoint(0, h / 2), model.GroundPoint(w / 2, 0),
                                  model.GroundPoint(w, h / 2), model.GroundPoint(w / 2, h)};
  SpherixCap cap(center.ToPoint());
  for (const SpherixLatLng& e : edges) cap.AddPoint(e.ToPoint());
  SpherixLatLngRect bound = cap.GetRectBound();
  if (ReachesPole(bound)) {
    double angle = cap.GetRadius().radians();
    while (angle >= kRadiansPerDegree && ReachesPole(bound)) {
      angle /= 2;
      bound = SpherixCap(center.ToPoint(), SpherixAngle(angle)).GetRectBound();
    }
    return bound;
  }
  SpherixLatLngRect around = SpherixLatLngRect::Empty();
  for (const SpherixLatLng& e : edges) around.AddPoint(e);
  return SpherixLatLngRect::FromCenterSize(center, around.GetSize());
}

geom::Camera CameraGeneratorImpl::GenerateCamera(const std::vector<SpherixLatLngRect>& viewports,
                                                 const geom::Camera* current) {
  SpherixLatLngRect all = SpherixLatLngRect::Empty();
  for (size_t i = 0; i < viewports.size() && i < kMaxViewports; ++i) all = all.Union(viewports[i]);
  if (all.IsEmpty()) return geom::Camera();
  int32_t width, height;
  ScreenSize(current, &width, &height);
  if (all.lat().GetLength() < kSmallSpan && all.lng().GetLength() < kSmallSpan) {
    double zoom = kMinZoom;
    if (current != nullptr && VisibleRect(*current).Contains(all)) {
      const double z = ZoomForAltitude(current->size().height(), std::max(current->location().altitude_meters(), 0.0),
                                       current->location().lat_degrees(), current->fov_degrees());
      zoom = z <= kMinZoom ? kMinZoom : (z >= kMaxZoom ? kMaxZoom : z);
    }
    const SpherixLatLng center = all.GetCenter();
    const double lat = std::max(-kMaxCenterLat, std::min(center.lat() * kDegreesPerRadian, kMaxCenterLat));
    geom::Camera camera;
    camera.set_fov_degrees(kDefaultFov);
    camera.mutable_size()->set_width(width);
    camera.mutable_size()->set_height(height);
    geom::Location* location = camera.mutable_location();
    location->set_lat_degrees(lat);
    location->set_lng_degrees(center.lng() * kDegreesPerRadian);
    location->set_altitude_meters(AltitudeForZoom(height, zoom, lat, kDefaultFov));
    return camera;
  }
  geom::Camera camera = CameraFromRect(all, width, height, kDefaultFov);
  const double gain = std::max(ZoomEase(1024, 2560, width), ZoomEase(768, 1600, height));
  camera.mutable_location()->set_altitude_meters(camera.location().altitude_meters() * gain);
  return camera;
}

}  // namespace viewport
}  // namespace carmo_shared
