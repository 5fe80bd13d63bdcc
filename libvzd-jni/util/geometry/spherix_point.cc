#include "util/geometry/spherix_point.h"

namespace {

// Index of the component of largest magnitude; ties go to the later index.
int LargestAbsComponent(const SpherixPoint& p) {
  double ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
  return ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
}

}  // namespace

SpherixPoint SpherixPoint::Orthogonal(const SpherixPoint& a) {
  int k = LargestAbsComponent(a) - 1;
  if (k < 0) k = 2;
  SpherixPoint temp(0.012, 0.0053, 0.00457);
  temp[k] = 1;
  return a.CrossProd(temp).Normalize();
}

SpherixPoint SpherixPoint::RobustCrossProduct(const SpherixPoint& a, const SpherixPoint& b) {
  // (b + a) x (b - a) = 2 (a x b), but stays orthogonal for nearly equal points.
  SpherixPoint x = (b + a).CrossProd(b - a);
  if (x == SpherixPoint(0, 0, 0)) return Orthogonal(a);
  return x;
}
