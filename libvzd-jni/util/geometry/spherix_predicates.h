// Orientation predicates: the sign of det(a, b, c) = (a x b) . c, computed
// with double error bounds first, then exactly, then with a symbolic
// perturbation that never answers 0 for distinct points.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_PREDICATES_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_PREDICATES_H_

#include "util/geometry/spherix_point.h"
#include "util/math/exactfloat/exactfloat.h"

// An exact copy of a SpherixPoint.
struct ExactVector {
  ExactFloat x, y, z;
  ExactVector(const ExactFloat& x_, const ExactFloat& y_, const ExactFloat& z_)
      : x(x_), y(y_), z(z_) {}
  explicit ExactVector(const SpherixPoint& p) : x(p.x), y(p.y), z(p.z) {}
  ExactVector CrossProd(const ExactVector& b) const {
    return ExactVector(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
  }
  ExactFloat DotProd(const ExactVector& b) const {
    return ExactFloat() + x * b.x + y * b.y + z * b.z;
  }
};

namespace Spherix {

constexpr double kTriageOrientationError = 4.057643110400022e-16;  // 1.8274 DBL_EPSILON
constexpr double kStableOrientationError = 7.176703675781937e-16;  // 3.2321 DBL_EPSILON

// +1 / -1 when (a x b) . c is certainly positive / negative, else 0.
inline int TriageOrientation(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c,
                             const SpherixPoint& a_cross_b) {
  (void)a;
  (void)b;
  double det = a_cross_b.DotProd(c);
  if (det > kTriageOrientationError) return 1;
  if (det < -kTriageOrientationError) return -1;
  return 0;
}

int RobustOrientation(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c);
int ExpensiveOrientation(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c,
                         bool perturb = true);
int StableOrientation(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c);
int ExactOrientation(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c,
                     bool perturb);
int SymbolicOrientation(const ExactVector& a, const ExactVector& b, const ExactVector& c,
                        const ExactVector& b_cross_c);
// Whether the edges o-a, o-b, o-c are met in counter-clockwise order around o.
bool OrderedAround(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c,
                   const SpherixPoint& o);

}  // namespace Spherix

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_PREDICATES_H_
