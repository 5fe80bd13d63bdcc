// SpherixPoint: a 3-vector; unit vectors are the points of the sphere.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_POINT_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_POINT_H_

#include <cmath>
#include <ostream>

// Provides the vector arithmetic on which the sphere code rests, working on plain doubles with no
// hidden state. Nothing forces unit length: sums and cross products generally lack it, so callers
// use Normalize() when they need a point of the sphere. The default value is the zero vector,
// which is not such a point.
struct SpherixPoint {
  double x = 0, y = 0, z = 0;

  constexpr SpherixPoint() = default;
  constexpr SpherixPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  // There is no range check: any index other than 0 or 1 selects z.
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  SpherixPoint operator+(const SpherixPoint& o) const { return {x + o.x, y + o.y, z + o.z}; }
  SpherixPoint operator-(const SpherixPoint& o) const { return {x - o.x, y - o.y, z - o.z}; }
  SpherixPoint operator-() const { return {-x, -y, -z}; }
  SpherixPoint operator*(double s) const { return {x * s, y * s, z * s}; }
  SpherixPoint& operator+=(const SpherixPoint& o) { x += o.x; y += o.y; z += o.z; return *this; }

  double DotProd(const SpherixPoint& o) const { return x * o.x + y * o.y + z * o.z; }
  SpherixPoint CrossProd(const SpherixPoint& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  double Norm2() const { return DotProd(*this); }
  double Norm() const { return std::sqrt(Norm2()); }
  // The zero vector is returned unchanged.
  SpherixPoint Normalize() const {
    double n = Norm();
    if (n == 0) return *this;
    return {x / n, y / n, z / n};
  }

  // Exact comparison: 0 equals -0, and a vector with a NaN component does not equal itself.
  bool operator==(const SpherixPoint& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const SpherixPoint& o) const { return !(*this == o); }
  // Lexicographic on (x, y, z).
  bool operator<(const SpherixPoint& o) const {
    if (x != o.x) return x < o.x;
    if (y != o.y) return y < o.y;
    return z < o.z;
  }

  // Lies in [0, pi] and does not depend on the vectors' lengths. Unlike acos of the dot product,
  // it stays accurate for nearly equal or opposite vectors.
  static double Angle(const SpherixPoint& a, const SpherixPoint& b) {
    return std::atan2(a.CrossProd(b).Norm(), a.DotProd(b));
  }
  static bool IsUnitLength(const SpherixPoint& p) {
    // The tolerance applies to the squared length, so the length itself may be off by about half
    // as much.
    return std::fabs(p.Norm2() - 1) <= 5 * 2.220446049250313e-16;
  }
  // The sign of the determinant of (a, b, c), without an error bound. The x, y and z axes in that
  // order give 1, so true; an exact zero gives false.
  static bool FastCCW(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c) {
    return c.CrossProd(a).DotProd(b) > 0;
  }
  static SpherixPoint Orthogonal(const SpherixPoint& a);
  // Generally not of unit length. Equal or exactly opposite inputs have no unique normal, so the
  // result is then Orthogonal(a), a unit vector.
  static SpherixPoint RobustCrossProduct(const SpherixPoint& a, const SpherixPoint& b);
};

inline SpherixPoint operator*(double s, const SpherixPoint& p) { return p * s; }

inline std::ostream& operator<<(std::ostream& os, const SpherixPoint& p) {
  return os << "[" << p.x << ", " << p.y << ", " << p.z << "]";
}

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_POINT_H_
