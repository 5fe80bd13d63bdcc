// The Earth-fixed frame of the photo renderer (a sphere of radius 6371010 m,
// x towards latitude 0 / longitude 0, z towards the north pole), geographic
// triples, cameras, the local frames of photos and cameras seen from them.
#ifndef VZD_RENDER_PHOTO_MATH_CAMERA_H_
#define VZD_RENDER_PHOTO_MATH_CAMERA_H_

#include <array>

#include "render/photo/math/vector.h"
#include "shared/common/geom/camera.sx.h"

namespace vzd_photo {
namespace math {

constexpr double kEarthRadius = 6371010.0;

// Longitude and latitude in degrees, altitude in metres above the sphere; an
// altitude of -kEarthRadius (the Earth's centre) means no position.
struct GeoPoint {
  double lng = 0, lat = 0, alt = 0;
};

// The positions and cameras that Java may hand the renderer. Altitudes lie
// within ±kMaxAltitude metres (1000000 km: beyond the Moon), so that world
// coordinates, their products and squares stay finite.
constexpr double kMaxAltitude = 1e9;
// Latitude within [-90, 90] degrees, longitude within [-180, 180] and the
// altitude within ±kMaxAltitude; NaN and infinities never are.
bool LocationInRange(const carmo_shared::geom::Location& location);
// The location in range, finite angles and field of view, and a size of no
// negative side; `on_screen` (a screen point is read through the camera)
// also wants both sides at least 1 pixel.
bool CameraInRange(const carmo_shared::geom::Camera& camera, bool on_screen);

GeoPoint FromLocation(const carmo_shared::geom::Location& location);
Vector3 ToWorld(const GeoPoint& p);
GeoPoint ToGeo(const Vector3& p);
double ChordDistance(const GeoPoint& a, const GeoPoint& b);
// Degrees clockwise from north in [0, 360); NaN for two equal points.
double Bearing(double lat1, double lng1, double lat2, double lng2);

// World → the frame at a geographic point (angles in radians): before tilt and
// roll its axes are x east, y north, z up.
Matrix4 FrameMatrix(double lng, double lat, double alt, double heading, double tilt, double roll);

struct ViewRay {
  Vector3 origin, direction;
};

// A camera message with its view and projection. Tilt 0 looks straight down,
// 90 at the horizon; heading 0 faces north, clockwise.
class CameraView {
 public:
  explicit CameraView(const carmo_shared::geom::Camera& camera, double near = 0.001,
                      double far = 1000.0);

  void Update();
  void SetLocation(const GeoPoint& p);
  void SetHeading(float heading);

  const carmo_shared::geom::Camera& camera() const { return camera_; }
  const Vector3& eye() const { return eye_; }
  const Vector3& forward() const { return forward_; }
  const Vector3& up() const { return up_; }
  const Matrix4& view() const { return view_; }
  const Matrix4& inverse_view() const { return inverse_view_; }
  const Matrix4& view_projection() const { return view_projection_; }
  const Matrix4& inverse_view_projection() const { return inverse_view_projection_; }
  float heading() const { return camera_.rotation().heading_degrees(); }
  float fov() const { return camera_.fov_degrees(); }
  int width() const { return camera_.size().width(); }
  int height() const { return camera_.size().height(); }

  Vector2 ScreenToNdc(float x, float y) const;
  ViewRay Ray(const Vector2& ndc) const;
  double HorizontalFov() const;

 private:
  carmo_shared::geom::Camera camera_;
  Vector3 eye_, forward_, up_;
  Matrix4 view_, inverse_view_, view_projection_, inverse_view_projection_;
  double near_, far_;
};

// The camera moved to `p`, near 0.001 and far 1000.
CameraView CameraAt(const GeoPoint& p, const carmo_shared::geom::Camera& camera);

// Where the camera's ray through `ndc` meets the plane n·x + d = 0; the zero
// vector when it is parallel, behind, or the normal is (nearly) zero.
Vector3 IntersectPlane(const CameraView& camera, const Vector2& ndc, const Plane& plane);

// The local frame of a photo on the Earth. With tilt 90 the frame is level:
// x right of the heading, y the heading, z up.
struct Pose {
  GeoPoint position;
  Matrix4 local_to_world, world_to_local;
  double heading = 0, tilt = 90, roll = 0;
  Vector3 origin, up_point;

  void Update();
  // From a photo's location and rotation; tilt 90 when the rotation has none.
  static Pose FromPhoto(const carmo_shared::geom::Location& location,
                        const carmo_shared::geom::Rotation& rotation);
  // Heading 0, tilt 90, roll 0 at `p`, updated.
  static Pose Level(const GeoPoint& p);
};

// A camera seen from a pose's local frame. Refers to both; they must outlive it.
class LocalView {
 public:
  LocalView(const CameraView& camera, const Pose& pose);

  const CameraView& camera() const { return *camera_; }
  const Pose& pose() const { return *pose_; }
  const Vector3& eye() const { return eye_; }
  const Vector3& forward() const { return forward_; }
  const Vector3& level_up() const { return level_up_; }
  const Matrix4& eye_to_local() const { return eye_to_local_; }
  const Matrix4& local_to_eye() const { return local_to_eye_; }
  const Matrix4& local_to_clip() const { return local_to_clip_; }
  const Matrix4& clip_to_local() const { return clip_to_local_; }
  const std::array<float, 16>& local_to_clip_floats() const { return local_to_clip_f_; }
  const std::array<float, 16>& clip_to_local_floats() const { return clip_to_local_f_; }

  ViewRay LocalRay(const Vector2& ndc) const;

 private:
  const CameraView* camera_;
  const Pose* pose_;
  Vector3 eye_, forward_, level_up_;
  Matrix4 local_to_eye_, eye_to_local_, local_to_clip_, clip_to_local_;
  std::array<float, 16> local_to_clip_f_, clip_to_local_f_;
};

}  // namespace math
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_MATH_CAMERA_H_
