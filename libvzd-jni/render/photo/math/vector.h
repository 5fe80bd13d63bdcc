// Vectors, 4x4 matrices, boxes and frustum planes of the photo renderer. All
// double precision; matrices are column-major (row r, column c at 4c + r) and
// multiply column vectors on the right.
#ifndef VZD_RENDER_PHOTO_MATH_VECTOR_H_
#define VZD_RENDER_PHOTO_MATH_VECTOR_H_

#include <array>

namespace vzd_photo {
namespace math {

constexpr double kPi = 3.141592653589793;
// Degrees to radians, in double and in single precision.
constexpr double kDegToRad = 0.017453292519943295;
constexpr float kDegToRadF = 0.017453292f;

struct Vector2 {
  double x = 0, y = 0;
};

struct Vector3 {
  double x = 0, y = 0, z = 0;
};

struct Vector4 {
  double x = 0, y = 0, z = 0, w = 0;
};

extern const Vector3 kZeroVector3;
extern const Vector2 kZeroVector2;

double Dot(const Vector3& a, const Vector3& b);
double Length(const Vector3& a);
Vector3 Add(const Vector3& a, const Vector3& b);
Vector3 Subtract(const Vector3& a, const Vector3& b);
Vector3 Scale(const Vector3& a, double s);
Vector3 Divide(const Vector3& a, double s);
// A zero vector stays zero.
Vector3 Normalize(const Vector3& a);
// b·(a·b)/(b·b); zero when b is zero.
Vector3 Project(const Vector3& a, const Vector3& b);
double Smoothstep(double e0, double e1, double x);

struct Matrix4 {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Every operation writes into `out` and does nothing when it is null.
void SetIdentity(Matrix4* out);
void SetRotationX(double angle, Matrix4* out);
void SetRotationZ(double angle, Matrix4* out);
void SetScale(double sx, double sy, double sz, Matrix4* out);
void SetTranslation(double tx, double ty, double tz, Matrix4* out);
// In place, multiplied on the right: out = out · R.
void RotateX(double angle, Matrix4* out);
void RotateY(double angle, Matrix4* out);
void RotateZ(double angle, Matrix4* out);
void Translate(double tx, double ty, double tz, Matrix4* out);
void ScaleColumns(double sx, double sy, double sz, Matrix4* out);
// out = a · b (out may be a or b).
void Multiply(const Matrix4& a, const Matrix4& b, Matrix4* out);
// False, with `out` untouched, when the determinant is exactly 0.
bool Invert(const Matrix4& a, Matrix4* out);
// Null, with `out` untouched, when far = near, aspect = 0 or sin(fovy/2) = 0.
Matrix4* SetPerspective(double fovy, double aspect, double near, double far, Matrix4* out);

Vector3 TransformPoint(const Matrix4& a, const Vector3& p);      // (p, 1), w dropped
Vector3 TransformDirection(const Matrix4& a, const Vector3& p);  // (p, 0)
Vector4 Transform(const Matrix4& a, const Vector4& p);
// Divided by w; the zero vector when w is exactly 0.
Vector3 TransformProjected(const Matrix4& a, const Vector4& p);
Vector3 Column(const Matrix4& a, int i);
// Single precision, saturating at the float range (NaN stays NaN): values
// that come from Java may exceed it.
float ToFloat(double v);
std::array<float, 16> ToFloats(const Matrix4& a);

// Axis-aligned box; empty (min > max) until extended.
struct Box {
  Vector3 min{1, 1, 1};
  Vector3 max{-1, -1, -1};
  bool IsValid() const;
  // A valid box grows to hold `p`; an invalid one becomes the point.
  void Extend(const Vector3& p);
};

// Points x with n·x + d = 0.
struct Plane {
  Vector3 n;
  double d = 0;
};

using Frustum = std::array<Plane, 6>;

// The six planes of a local → clip matrix, normals pointing out.
Frustum FrustumPlanes(const Matrix4& local_to_clip);

enum BoxClass { kBoxInside = 0, kBoxOutside = 1, kBoxCrossing = 2 };
BoxClass ClassifyBox(const Box& box, const Frustum& planes);

}  // namespace math
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_MATH_VECTOR_H_
