/*
 * Converts between geographic positions, an earth-centred world, local photo frames and the
 * screen. FrameMatrix supplies the world-to-frame transform for both cameras and photo poses;
 * CameraView adds a projection to it, and LocalView joins the two so that rays and vertices can
 * stay in photo coordinates. Derived matrices are cached, so a change to a camera or pose counts
 * only after its Update() has run. Work is done in doubles, with float copies made at the end.
 */
#include "render/photo/math/camera.h"

#include <stdint.h>

#include <algorithm>
#include <cmath>

namespace vzd_photo {
namespace math {

// Written as positive comparisons, so a NaN in any field makes the result false.
bool LocationInRange(const carmo_shared::geom::Location& location) {
  return location.lat_degrees() >= -90 && location.lat_degrees() <= 90 && location.lng_degrees() >= -180 &&
         location.lng_degrees() <= 180 && location.altitude_meters() >= -kMaxAltitude &&
         location.altitude_meters() <= kMaxAltitude;
}

// An on-screen camera needs at least one pixel each way, which keeps the height from being zero in
// the aspect ratio. Off screen a zero size passes, a negative one does not.
bool CameraInRange(const carmo_shared::geom::Camera& camera, bool on_screen) {
  const carmo_shared::geom::Rotation& r = camera.rotation();
  const int32_t least = on_screen ? 1 : 0;
  return LocationInRange(camera.location()) && std::isfinite(r.heading_degrees()) &&
         std::isfinite(r.tilt_degrees()) && std::isfinite(r.roll_degrees()) && std::isfinite(camera.fov_degrees()) &&
         camera.size().width() >= least && camera.size().height() >= least;
}

GeoPoint FromLocation(const carmo_shared::geom::Location& location) {
  return {location.lng_degrees(), location.lat_degrees(), location.altitude_meters()};
}

// The sphere is centred on the origin with z through the north pole and x through latitude 0,
// longitude 0; longitude 90 on the equator lies on +y.
Vector3 ToWorld(const GeoPoint& p) {
  const double r = p.alt + kEarthRadius;
  const double lat = p.lat * kDegToRad, lng = p.lng * kDegToRad;
  return {r * std::cos(lat) * std::cos(lng), r * std::cos(lat) * std::sin(lng), r * std::sin(lat)};
}

// Inverse of ToWorld, with longitude in -180 to 180. Using atan2 keeps the poles free of a
// division by zero.
GeoPoint ToGeo(const Vector3& p) {
  constexpr double kRadToDeg = 180.0 / kPi;
  return {std::atan2(p.y, p.x) * kRadToDeg,
          std::atan2(p.z, std::sqrt(p.x * p.x + p.y * p.y)) * kRadToDeg,
          Length(p) - kEarthRadius};
}

// Straight line through the sphere, not the arc along the ground.
double ChordDistance(const GeoPoint& a, const GeoPoint& b) {
  return Length(Subtract(ToWorld(a), ToWorld(b)));
}

double Bearing(double lat1, double lng1, double lat2, double lng2) {
  const double north = (lat2 - lat1) * kDegToRad * kEarthRadius;
  if (std::fabs(lat1 * kDegToRad) >= 1.5707960769837315) {
    return std::acos(north / 10.0) / kDegToRad;
  }
  // Treats the ground as flat around the first point, with a degree of longitude shrinking by the
  // cosine of its latitude.
  const double east = (lng2 - lng1) * kDegToRad * kEarthRadius * std::cos(lat1 * kDegToRad);
  double bearing = std::acos(north / std::sqrt(north * north + east * east));
  // acos covers only 0 to 180 degrees, so westward bearings are mirrored: due west gives acos(0) =
  // 90, then 360 - 90 = 270.
  if (east < 0) bearing = 2 * kPi - bearing;
  return bearing / kDegToRad;
}

// Angles are in radians. The last call acts first on a point: longitude and latitude turn the
// position onto one axis, heading spins about it, and the translation brings it to the origin.
// Tilt and roll come after that, so they pivot around the position and not the earth's centre.
// With zero heading, tilt and roll, x is east, y north and z up.
Matrix4 FrameMatrix(double lng, double lat, double alt, double heading, double tilt, double roll) {
  Matrix4 m;
  SetRotationX(-tilt, &m);
  RotateY(-roll, &m);
  Translate(0, 0, -(alt + kEarthRadius), &m);
  RotateX(-kPi / 2, &m);
  RotateY(-heading, &m);
  RotateX(lat, &m);
  RotateZ(-lng - kPi / 2, &m);
  return m;
}

CameraView::CameraView(const carmo_shared::geom::Camera& camera, double near, double far)
    : camera_(camera), near_(near), far_(far) {
  Update();
}

void CameraView::Update() {
  const auto& location = camera_.location();
  const auto& rotation = camera_.rotation();
  // The view looks along -z, so tilt 0 is straight down, 90 the horizon and 180 straight up;
  // values beyond are clamped, not wrapped.
  const float tilt = std::min(std::max(rotation.tilt_degrees(), 0.0f), 180.0f);
  view_ = FrameMatrix(location.lng_degrees() * kDegToRad, location.lat_degrees() * kDegToRad,
                      location.altitude_meters(), rotation.heading_degrees() * kDegToRadF,
                      tilt * kDegToRadF, rotation.roll_degrees() * kDegToRadF);
  Invert(view_, &inverse_view_);
  // The columns of the inverse view are the camera's axes and position in world space; its z axis
  // points backwards, hence the -1 below.
  eye_ = Column(inverse_view_, 3);
  forward_ = Scale(Column(inverse_view_, 2), -1);
  up_ = Column(inverse_view_, 1);
  // The perspective scale depends on the tangent of half this angle, which is 0 at 0 degrees and
  // unbounded at 180.
  const double fovy = std::min(std::max(static_cast<double>(camera_.fov_degrees()), 1.0), 179.0);
  const double aspect =
      static_cast<double>(camera_.size().width()) / static_cast<double>(camera_.size().height());
  Matrix4 projection;
  SetPerspective(fovy * kDegToRad, aspect, near_, far_, &projection);
  Multiply(projection, view_, &view_projection_);
  Invert(view_projection_, &inverse_view_projection_);
}

void CameraView::SetLocation(const GeoPoint& p) {
  auto* location = camera_.mutable_location();
  location->set_lng_degrees(p.lng);
  location->set_lat_degrees(p.lat);
  location->set_altitude_meters(p.alt);
  Update();
}

void CameraView::SetHeading(float heading) {
  camera_.mutable_rotation()->set_heading_degrees(heading);
  Update();
}

// Screen y runs down and NDC y up: in a 400 by 200 view, (100, 50) becomes (-0.5, 0.5).
Vector2 CameraView::ScreenToNdc(float x, float y) const {
  return {2.0 * x / width() - 1.0, 1.0 - 2.0 * y / height()};
}

ViewRay CameraView::Ray(const Vector2& ndc) const {
  // Depth 1 is the far plane, so the unprojected point lies well away from the eye and gives a
  // stable direction.
  const Vector3 p = TransformProjected(inverse_view_projection_, {ndc.x, ndc.y, 1, 1});
  return {eye_, Normalize(Subtract(p, eye_))};
}

// The field of view scales by its tangent, not its angle: 90 degrees at aspect 2 gives about
// 126.9, not 180.
double CameraView::HorizontalFov() const {
  const double aspect = static_cast<double>(width()) / height();
  return 2 * std::atan(aspect * std::tan(fov() * 0.017453292 / 2)) / kDegToRad;
}

// Works on a copy, keeping the rotation, field of view and size of the given camera.
CameraView CameraAt(const GeoPoint& p, const carmo_shared::geom::Camera& camera) {
  carmo_shared::geom::Camera moved(camera);
  auto* location = moved.mutable_location();
  location->set_lng_degrees(p.lng);
  location->set_lat_degrees(p.lat);
  location->set_altitude_meters(p.alt);
  return CameraView(moved, 0.001, 1000.0);
}

// The plane is n · x + d = 0, and n need not have unit length: n = (0, 0, 2), d = -4 seen from the
// origin along +z gives s = 4 / 2 = 2. The zero vector reports no hit, for a vanishing normal, a
// ray nearly parallel to the plane or a plane behind the eye.
Vector3 IntersectPlane(const CameraView& camera, const Vector2& ndc, const Plane& plane) {
  const ViewRay ray = camera.Ray(ndc);
  const double nn = Dot(plane.n, plane.n);
  if (nn <= 8.881784197001252e-16) return kZeroVector3;
  const double dn = Dot(ray.direction, plane.n);
  if (std::fabs(dn / nn) <= 1e-7) return kZeroVector3;
  const double s = (-plane.d - Dot(plane.n, ray.origin)) / dn;
  if (s < 0) return kZeroVector3;
  return Add(ray.origin, Scale(ray.direction, s));
}

void Pose::Update() {
  // Subtracting 90 makes a photo of tilt 90 an upright frame, with y along the heading and z up.
  world_to_local = FrameMatrix(position.lng * kDegToRad, position.lat * kDegToRad, position.alt,
                               heading * kDegToRad, (tilt - 90) * kDegToRad, roll * kDegToRad);
  Invert(world_to_local, &local_to_world);
  origin = TransformPoint(local_to_world, {0, 0, 0});
  up_point = TransformPoint(local_to_world, {0, 0, 1});
}

Pose Pose::FromPhoto(const carmo_shared::geom::Location& location,
                     const carmo_shared::geom::Rotation& rotation) {
  Pose pose;
  pose.position = FromLocation(location);
  pose.heading = rotation.heading_degrees();
  // An absent tilt means a level photo; reading the field's default of 0 would turn it to face the
  // ground.
  pose.tilt = rotation.has_tilt_degrees() ? rotation.tilt_degrees() : 90.0;
  pose.roll = rotation.roll_degrees();
  pose.Update();
  return pose;
}

Pose Pose::Level(const GeoPoint& p) {
  Pose pose;
  pose.position = p;
  pose.Update();
  return pose;
}

// Keeps pointers to both arguments, so they must outlive the view, while the matrices are fixed at
// construction and do not follow later changes.
LocalView::LocalView(const CameraView& camera, const Pose& pose) : camera_(&camera), pose_(&pose) {
  Multiply(camera.view_projection(), pose.local_to_world, &local_to_clip_);
  Multiply(pose.world_to_local, camera.inverse_view_projection(), &clip_to_local_);
  Multiply(pose.world_to_local, camera.inverse_view(), &eye_to_local_);
  Multiply(camera.view(), pose.local_to_world, &local_to_eye_);
  eye_ = Column(eye_to_local_, 3);
  forward_ = Scale(Column(eye_to_local_, 2), -1);
  // The z axis of an untilted frame at the same position, expressed in photo coordinates, is the
  // true up direction there.
  const Pose level = Pose::Level(pose.position);
  Matrix4 level_to_local;
  Multiply(pose.world_to_local, level.local_to_world, &level_to_local);
  level_up_ = Column(level_to_local, 2);
  // Narrowing waits until the products are done, as the large earth-radius terms cancel in doubles
  // first.
  local_to_clip_f_ = ToFloats(local_to_clip_);
  clip_to_local_f_ = ToFloats(clip_to_local_);
}

ViewRay LocalView::LocalRay(const Vector2& ndc) const {
  const Vector3 q = TransformProjected(clip_to_local_, {ndc.x, ndc.y, 1, 1});
  return {eye_, Normalize(Subtract(q, eye_))};
}

}  // namespace math
}  // namespace vzd_photo
