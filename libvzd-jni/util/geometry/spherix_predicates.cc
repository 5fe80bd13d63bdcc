/*
 * Decides whether three points run counterclockwise (1) or clockwise (-1), using costlier
 * arithmetic only when the cheaper kind cannot tell. RobustOrientation tries a quick determinant,
 * then a better conditioned one with an error bound, then exact arithmetic, and finally a symbolic
 * tie-break. A 0 from an early stage means undecided and passes the question on. OrderedAround
 * combines three such answers into a test of angular order.
 */
#include "util/geometry/spherix_predicates.h"

#include <cmath>
#include <utility>

namespace Spherix {

int RobustOrientation(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c) {
  int result = TriageOrientation(a, b, c, a.CrossProd(b));
  if (result == 0) result = ExpensiveOrientation(a, b, c, true);
  return result;
}

int ExpensiveOrientation(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c,
                         bool perturb) {
  // Equal points are the one case that must stay 0. The symbolic step never returns 0, so it would
  // otherwise invent a side for them.
  if (a == b || b == c || c == a) return 0;
  int result = StableOrientation(a, b, c);
  if (result != 0) return result;
  return ExactOrientation(a, b, c, perturb);
}

int StableOrientation(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c) {
  // Differences of nearby points are small, so products of them carry less rounding error than
  // products of the points themselves.
  SpherixPoint ab = b - a, bc = c - b, ca = a - c;
  double ab2 = ab.Norm2(), bc2 = bc.Norm2(), ca2 = ca.Norm2();
  // The two edges next to the longest one give the smallest cross product.
  double det, error;
  if (ab2 >= bc2 && ab2 >= ca2) {
    det = -(ca.CrossProd(bc).DotProd(c));
    error = kStableOrientationError * std::sqrt(ca2 * bc2);
  } else if (bc2 >= ca2) {
    det = -(ab.CrossProd(ca).DotProd(a));
    error = kStableOrientationError * std::sqrt(ab2 * ca2);
  } else {
    det = -(bc.CrossProd(ab).DotProd(b));
    error = kStableOrientationError * std::sqrt(bc2 * ab2);
  }
  // Within the error bound the computed sign could be wrong, so the result is left undecided.
  if (std::fabs(det) <= error) return 0;
  return det > 0 ? 1 : -1;
}

int ExactOrientation(const SpherixPoint& a_in, const SpherixPoint& b_in,
                     const SpherixPoint& c_in, bool perturb) {
  const SpherixPoint* a = &a_in;
  const SpherixPoint* b = &b_in;
  const SpherixPoint* c = &c_in;
  int perm_sign = 1;
  // Three compare-and-swap steps sort the points, and each swap flips the sign. The tie-break
  // depends on argument order, so sorting first makes any swap of two arguments negate the result
  // exactly. Points given in reverse order take three swaps, leaving perm_sign at -1.
  if (*b < *a) {
    std::swap(a, b);
    perm_sign = -perm_sign;
  }
  if (*c < *b) {
    std::swap(b, c);
    perm_sign = -perm_sign;
  }
  if (*b < *a) {
    std::swap(a, b);
    perm_sign = -perm_sign;
  }
  ExactVector xa(*a), xb(*b), xc(*c);
  ExactVector xb_cross_xc = xb.CrossProd(xc);
  ExactFloat det = xa.DotProd(xb_cross_xc);
  int det_sign = det.Sign();
  // Without perturb, points on one great circle return 0.
  if (det_sign == 0 && perturb) det_sign = SymbolicOrientation(xa, xb, xc, xb_cross_xc);
  return perm_sign * det_sign;
}

int SymbolicOrientation(const ExactVector& a, const ExactVector& b, const ExactVector& c,
                        const ExactVector& b_cross_c) {
  // Perturbations ordered a.z > a.y > a.x > b.z > b.y > b.x > c.z > c.y > c.x;
  // the first non-zero coefficient in that order decides.
  int s = b_cross_c.z.Sign();
  if (s != 0) return s;
  s = b_cross_c.y.Sign();
  if (s != 0) return s;
  s = b_cross_c.x.Sign();
  if (s != 0) return s;
  // From here on b_cross_c is the zero vector, so b and c are parallel or one of them is zero.
  s = (c.x * a.y - c.y * a.x).Sign();
  if (s != 0) return s;
  s = c.x.Sign();
  if (s != 0) return s;
  s = -c.y.Sign();
  if (s != 0) return s;
  s = (c.z * a.x - c.x * a.z).Sign();
  if (s != 0) return s;
  s = c.z.Sign();
  if (s != 0) return s;
  // The tests above leave c as the zero vector, so only a and b can still decide.
  s = (a.x * b.y - a.y * b.x).Sign();
  if (s != 0) return s;
  s = -b.x.Sign();
  if (s != 0) return s;
  s = b.y.Sign();
  if (s != 0) return s;
  s = a.x.Sign();
  if (s != 0) return s;
  // With no coefficient left, the last term is a constant 1, so the result is never 0.
  return 1;
}

bool OrderedAround(const SpherixPoint& a, const SpherixPoint& b, const SpherixPoint& c,
                   const SpherixPoint& o) {
  // Tells whether b is met when turning counterclockwise about o from a to c; two of three
  // orientations suffice, even for wedges over 180 degrees. The mix of >= and > settles ties for
  // points other than o: a == b or b == c gives true, while a == c with a different b gives false.
  int sum = 0;
  if (RobustOrientation(b, o, a) >= 0) ++sum;
  if (RobustOrientation(c, o, b) >= 0) ++sum;
  if (RobustOrientation(a, o, c) > 0) ++sum;
  return sum >= 2;
}

}  // namespace Spherix
