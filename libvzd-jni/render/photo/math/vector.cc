/*
 * Does the vector, matrix, box and frustum arithmetic of the renderer, with angles in radians. The
 * Set functions overwrite a whole matrix, while the in-place rotations and Translate build a
 * temporary one and multiply it on the right, so the operation added last acts first on a point.
 * Point and direction transforms all go through Transform and differ in the w they pass and in
 * what they do with the resulting w. Planes taken from a local-to-clip matrix by FrustumPlanes are
 * what ClassifyBox expects, normals pointing out.
 */
#include "render/photo/math/vector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vzd_photo {
namespace math {

// A const at namespace scope is private to its file by default; the extern declarations in the
// header make these two visible elsewhere.
const Vector3 kZeroVector3{};
const Vector2 kZeroVector2{};

double Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vector3& a) { return std::sqrt(Dot(a, a)); }
Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Subtract(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Scale(const Vector3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vector3 Divide(const Vector3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }

// Only a length of exactly 0 is special. Components whose squares underflow, such as 1e-170, also
// reach that case and give the zero vector.
Vector3 Normalize(const Vector3& a) {
  const double length = Length(a);
  return length == 0 ? kZeroVector3 : Divide(a, length);
}

// Dividing by b·b means b need not be a unit vector and no root is taken: a = (3, 4, 0) on b = (2,
// 0, 0) gives the factor 6/4 = 1.5 and the result (3, 0, 0).
Vector3 Project(const Vector3& a, const Vector3& b) {
  const double bb = Dot(b, b);
  return bb == 0 ? kZeroVector3 : Scale(b, Dot(a, b) / bb);
}

// Clamps to 0 and 1 outside the edges with zero slope at both. From 0 to 10, x = 2.5 gives t =
// 0.25 and 0.0625 · 2.5 = 0.15625. Edges in descending order give a falling ramp.
double Smoothstep(double e0, double e1, double x) {
  const double t = std::min(std::max((x - e0) / (e1 - e0), 0.0), 1.0);
  return t * t * (3 - 2 * t);
}

void SetIdentity(Matrix4* out) {
  if (out != nullptr) *out = Matrix4();
}

// A positive angle turns y towards z: m[5] and m[6] are the second column, the image (0, c, s) of
// the y axis.
void SetRotationX(double angle, Matrix4* out) {
  if (out == nullptr) return;
  const double c = std::cos(angle), s = std::sin(angle);
  *out = Matrix4();
  out->m[5] = c;
  out->m[6] = s;
  out->m[9] = -s;
  out->m[10] = c;
}

namespace {

// Turns z towards x, hence the minus sign at m[2] rather than m[8]. It has no null check because
// RotateY, its caller, passes the address of a local.
void SetRotationY(double angle, Matrix4* out) {
  const double c = std::cos(angle), s = std::sin(angle);
  *out = Matrix4();
  out->m[0] = c;
  out->m[2] = -s;
  out->m[8] = s;
  out->m[10] = c;
}

}  // namespace

void SetRotationZ(double angle, Matrix4* out) {
  if (out == nullptr) return;
  const double c = std::cos(angle), s = std::sin(angle);
  *out = Matrix4();
  out->m[0] = c;
  out->m[1] = s;
  out->m[4] = -s;
  out->m[5] = c;
}

void SetScale(double sx, double sy, double sz, Matrix4* out) {
  if (out == nullptr) return;
  *out = Matrix4();
  out->m[0] = sx;
  out->m[5] = sy;
  out->m[10] = sz;
}

void SetTranslation(double tx, double ty, double tz, Matrix4* out) {
  if (out == nullptr) return;
  *out = Matrix4();
  // The offset fills the fourth column, which is multiplied by w: points (w = 1) move, directions
  // (w = 0) don't.
  out->m[12] = tx;
  out->m[13] = ty;
  out->m[14] = tz;
}

void RotateX(double angle, Matrix4* out) {
  if (out == nullptr) return;
  Matrix4 r;
  SetRotationX(angle, &r);
  Multiply(*out, r, out);
}

void RotateY(double angle, Matrix4* out) {
  if (out == nullptr) return;
  Matrix4 r;
  SetRotationY(angle, &r);
  Multiply(*out, r, out);
}

void RotateZ(double angle, Matrix4* out) {
  if (out == nullptr) return;
  Matrix4 r;
  SetRotationZ(angle, &r);
  Multiply(*out, r, out);
}

// The offset is measured in the axes `out` already has. After a scale by 2, Translate(1, 0, 0)
// sends the origin to x = 2, not 1.
void Translate(double tx, double ty, double tz, Matrix4* out) {
  if (out == nullptr) return;
  Matrix4 t;
  SetTranslation(tx, ty, tz, &t);
  Multiply(*out, t, out);
}

// Same result as multiplying by a scale matrix on the right, without the full product. The fourth
// column is left alone, so an existing translation keeps its length.
void ScaleColumns(double sx, double sy, double sz, Matrix4* out) {
  if (out == nullptr) return;
  for (int r = 0; r < 4; ++r) {
    out->m[r] *= sx;
    out->m[4 + r] *= sy;
    out->m[8 + r] *= sz;
  }
}

void Multiply(const Matrix4& a, const Matrix4& b, Matrix4* out) {
  if (out == nullptr) return;
  // The product is gathered in a temporary because `out` may be `a` or `b`, whose entries are
  // still being read; the in-place operations above depend on this.
  Matrix4 p;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[4 * k + r] * b.m[4 * c + k];
      p.m[4 * c + r] = sum;
    }
  }
  *out = p;
}

// Inverts through the adjugate: `inv` collects the signed 3x3 cofactors, already transposed, and
// each is divided by the determinant at the end.
bool Invert(const Matrix4& a, Matrix4* out) {
  if (out == nullptr) return false;
  const auto& m = a.m;
  std::array<double, 16> inv;
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
           m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
           m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
           m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
           m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
            m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
           m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
           m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
            m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
            m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
           m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
           m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
            m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
            m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // The first row of the adjugate times the first column of `a` gives the determinant, so the
  // cofactors are reused.
  const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // The test is for exactly 0, as a small determinant can belong to a perfectly good matrix: a
  // uniform scale by 0.001 has 1e-9.
  if (det == 0) return false;
  // `out` is written only after all reads of `m` are done, so it may be the same matrix as `a`.
  for (int i = 0; i < 16; ++i) out->m[i] = inv[i] / det;
  return true;
}

// `fovy` is the full vertical angle, and the eye looks along -z. Depth maps near to -1 and far to
// 1: with near 1 and far 3, m[10] = -2 and m[14] = -3, so z = -1 gives -1/1 and z = -3 gives 3/3.
Matrix4* SetPerspective(double fovy, double aspect, double near, double far, Matrix4* out) {
  if (out == nullptr) return nullptr;
  const double s = std::sin(fovy / 2);
  if (far == near || aspect == 0 || s == 0) return nullptr;
  const double f = std::cos(fovy / 2) / s;
  // Clearing everything matters for m[15]: a 1 left there from an identity would be added to w,
  // which has to be -z alone.
  out->m.fill(0);
  out->m[0] = f / aspect;
  out->m[5] = f;
  out->m[10] = -(far + near) / (far - near);
  out->m[11] = -1;
  out->m[14] = -2 * far * near / (far - near);
  return out;
}

Vector4 Transform(const Matrix4& a, const Vector4& p) {
  const auto& m = a.m;
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12] * p.w,
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13] * p.w,
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] * p.w,
          m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15] * p.w};
}

Vector3 TransformPoint(const Matrix4& a, const Vector3& p) {
  const Vector4 r = Transform(a, {p.x, p.y, p.z, 1});
  return {r.x, r.y, r.z};
}

Vector3 TransformDirection(const Matrix4& a, const Vector3& p) {
  const Vector4 r = Transform(a, {p.x, p.y, p.z, 0});
  return {r.x, r.y, r.z};
}

Vector3 TransformProjected(const Matrix4& a, const Vector4& p) {
  const Vector4 r = Transform(a, p);
  if (r.w == 0) return kZeroVector3;
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vector3 Column(const Matrix4& a, int i) { return {a.m[4 * i], a.m[4 * i + 1], a.m[4 * i + 2]}; }

float ToFloat(double v) {
  // Casting a double beyond the float range is undefined behaviour, so the value is clamped first:
  // 1e39 and infinity both become the largest float.
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(std::min(std::max(v, -kMax), kMax));
}

std::array<float, 16> ToFloats(const Matrix4& a) {
  std::array<float, 16> out;
  for (int i = 0; i < 16; ++i) out[i] = ToFloat(a.m[i]);
  return out;
}

// Equal sides count as valid, so a single point is a box. A NaN bound fails the comparison and
// makes the box invalid.
bool Box::IsValid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }

void Box::Extend(const Vector3& p) {
  // Merging into the empty box would keep its placeholder corners: extending it by (5, 5, 5) would
  // leave a minimum of 1 instead of 5.
  if (!IsValid()) {
    min = max = p;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

// A point is in view while -w <= x, y, z <= w in clip space. Each bound is a sum or difference of
// matrix rows, negated so that positive values lie outside. An identity matrix gives -x - 1 first,
// positive for x < -1.
Frustum FrustumPlanes(const Matrix4& m) {
  auto row = [&m](int i) { return Vector4{m.m[i], m.m[i + 4], m.m[i + 8], m.m[i + 12]}; };
  const Vector4 w = row(3);
  Frustum planes;
  for (int i = 0; i < 3; ++i) {
    const Vector4 r = row(i);
    const Vector4 sides[2] = {{-(w.x + r.x), -(w.y + r.y), -(w.z + r.z), -(w.w + r.w)},
                              {-(w.x - r.x), -(w.y - r.y), -(w.z - r.z), -(w.w - r.w)}};
    for (int k = 0; k < 2; ++k) {
      const Vector3 n{sides[k].x, sides[k].y, sides[k].z};
      const double length = Length(n);
      // Dividing `d` by the same length keeps the plane in place and turns n·x + d into a signed
      // distance. The order is low then high side of x, y and z.
      planes[2 * i + k] = {Divide(n, length), sides[k].w / length};
    }
  }
  return planes;
}

// Tests two corners per plane: `near` has the smallest n·x + d and `far` the largest. For the
// plane x = 1 (n = (1, 0, 0), d = -1), a box with x from 0 to 2 gives -1 and 1 and so crosses;
// from 2 to 3 even `near` gives 1, outside.
BoxClass ClassifyBox(const Box& box, const Frustum& planes) {
  bool inside = true;
  for (const Plane& p : planes) {
    const Vector3 near{p.n.x < 0 ? box.max.x : box.min.x, p.n.y < 0 ? box.max.y : box.min.y,
                       p.n.z < 0 ? box.max.z : box.min.z};
    const Vector3 far{p.n.x < 0 ? box.min.x : box.max.x, p.n.y < 0 ? box.min.y : box.max.y,
                      p.n.z < 0 ? box.min.z : box.max.z};
    if (Dot(p.n, near) + p.d > 0) return kBoxOutside;
    // The loop goes on after a crossing, since a later plane may still put the whole box outside.
    // A box beyond a corner of the frustum, but not wholly behind one plane, is reported as
    // crossing.
    if (Dot(p.n, far) + p.d > 0) inside = false;
  }
  return inside ? kBoxInside : kBoxCrossing;
}

}  // namespace math
}  // namespace vzd_photo
