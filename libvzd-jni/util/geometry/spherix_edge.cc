/*
 * Computes distances, nearest points and interpolated points on an edge, tests an edge for
 * crossings with a chain, and bounds a chain in latitude and longitude. SpherixEdge's functions
 * keep no state. The crosser and the bounder both remember the last point they were given, so
 * points must arrive in chain order. The crosser starts with cheap sign tests and turns to exact
 * ones when the sign is in doubt.
 */
#include "util/geometry/spherix_edge.h"

#include <algorithm>
#include <cmath>

#include "util/geometry/spherix_predicates.h"

using spherix_const::kDblEpsilon;
using spherix_const::kPiOver2;

// Works with squared chords. If x projects into the edge's interior, the result is the squared
// height above the plane of AB plus the squared gap qr between the projection and the unit circle;
// otherwise the nearer endpoint counts. For a quarter-circle edge on the equator and x 10 degrees
// above its middle, 0.030154 + 0.000231 = 0.030385, the squared chord of 10 degrees. A degenerate
// edge fails the first test and goes to the endpoints.
SpherixChordAngle SpherixEdge::GetChordDistance(const SpherixPoint& x, const SpherixPoint& a,
                                                const SpherixPoint& b) {
  double xa2 = (x - a).Norm2(), xb2 = (x - b).Norm2();
  // Only when both angles of the plane triangle at A and B are acute.
  if (std::max(xa2, xb2) < std::min(xa2, xb2) + (a - b).Norm2()) {
    SpherixPoint c = SpherixPoint::RobustCrossProduct(a, b);
    double c2 = c.Norm2();
    double xc = x.DotProd(c);
    SpherixPoint cx = c.CrossProd(x);
    // The signs place x between the two planes that contain the edge normal and A or B; outside
    // them an endpoint is nearest.
    if (a.DotProd(cx) < 0 && b.DotProd(cx) > 0) {
      double qr = 1 - std::sqrt(cx.Norm2() / c2);
      return SpherixChordAngle::FromLength2(std::fmin(4.0, xc * xc / c2 + qr * qr));
    }
  }
  // Two unit vectors are at most 2 apart, so rounding above a squared length of 4 is cut off.
  return SpherixChordAngle::FromLength2(std::fmin(4.0, std::min(xa2, xb2)));
}

SpherixPoint SpherixEdge::GetClosestPoint(const SpherixPoint& x, const SpherixPoint& a,
                                          const SpherixPoint& b, const SpherixPoint& n) {
  // Removes the part of x along n, leaving its projection on the plane of AB. The length of p does
  // not matter for the sign tests, so it is normalized only on return; a tie between the endpoints
  // goes to a.
  SpherixPoint p = x - n * (x.DotProd(n) / n.Norm2());
  if (SpherixPoint::FastCCW(n, a, p) && SpherixPoint::FastCCW(p, b, n)) return p.Normalize();
  return (x - a).Norm2() <= (x - b).Norm2() ? a : b;
}

SpherixPoint SpherixEdge::InterpolateAtDistance(SpherixAngle t, const SpherixPoint& a,
                                                const SpherixPoint& b) {
  double r = t.radians();
  // (a x b) x a is perpendicular to a and points towards b, so cosine and sine weights walk along
  // the great circle. The robust product keeps the tangent nonzero even when a equals b.
  SpherixPoint tangent = SpherixPoint::RobustCrossProduct(a, b).CrossProd(a);
  return (a * std::cos(r) + tangent * (std::sin(r) / tangent.Norm())).Normalize();
}

SpherixEdgeCrosser::SpherixEdgeCrosser(const SpherixPoint* a, const SpherixPoint* b,
                                       const SpherixPoint* c)
    : a_(a), b_(b), a_cross_b_(a->CrossProd(*b)), c_(c) {
  // Swapping two points flips an orientation, so the sign of ACB is minus that of ABC. Zero means
  // undecided here and is settled later if needed.
  acb_ = -Spherix::TriageOrientation(*a_, *b_, *c_, a_cross_b_);
}

int SpherixEdgeCrosser::CrossingSign(const SpherixPoint* d) {
  bda_ = Spherix::TriageOrientation(*a_, *b_, *d, a_cross_b_);
  // With ABC and ABD both +1, acb_ is -1 and bda_ is +1, so this quick exit is taken. A zero sign
  // proves nothing and must go on to the full test.
  if (acb_ == -bda_ && bda_ != 0) {
    // C and D are certainly on the same side of the great circle through AB.
    c_ = d;
    acb_ = -bda_;
    return -1;
  }
  int result = CrossingSignInternal(d);
  // c_ may move only now, because CrossingSignInternal reads the old point. An exact bda_ found
  // there is carried over with its sign flipped, as D is the next edge's C.
  c_ = d;
  acb_ = -bda_;
  return result;
}

namespace {

constexpr double kTangentError = 4.612644198131179e-16;  // (1.5 + 1/sqrt(3)) DBL_EPSILON

// Orientation of (c, d, x) given c x d, exact when the double test is unsure.
int OrientationWithCross(const SpherixPoint& c, const SpherixPoint& d, const SpherixPoint& x,
                         const SpherixPoint& c_cross_d) {
  int s = Spherix::TriageOrientation(c, d, x, c_cross_d);
  if (s == 0) s = Spherix::ExpensiveOrientation(c, d, x);
  return s;
}

}  // namespace

int SpherixEdgeCrosser::CrossingSignInternal(const SpherixPoint* d) {
  const SpherixPoint& a = *a_;
  const SpherixPoint& b = *b_;
  const SpherixPoint& c = *c_;
  // Shared vertices come first: the orientation tests below need distinct points to give a
  // meaningful sign.
  if (a == c || a == *d || b == c || b == *d) return 0;
  if (!have_tangents_) {
    SpherixPoint norm = SpherixPoint::RobustCrossProduct(a, b).Normalize();
    // Both tangents point away from the edge, at A away from B and at B away from A. They depend
    // on AB alone, so they are computed once, when first needed.
    a_tangent_ = a.CrossProd(norm);
    b_tangent_ = norm.CrossProd(b);
    have_tangents_ = true;
  }
  // Both chain points beyond A, or beyond B, on the line through AB.
  if ((c.DotProd(a_tangent_) > kTangentError && d->DotProd(a_tangent_) > kTangentError) ||
      (c.DotProd(b_tangent_) > kTangentError && d->DotProd(b_tangent_) > kTangentError)) {
    return -1;
  }
  if (acb_ == 0) acb_ = -Spherix::ExpensiveOrientation(a, b, c);
  if (bda_ == 0) bda_ = Spherix::ExpensiveOrientation(a, b, *d);
  // A crossing needs ACB, CBD, BDA and DAC to have the same orientation; the first mismatch ends
  // the test.
  if (bda_ != acb_) return -1;
  SpherixPoint c_cross_d = c.CrossProd(*d);
  int cbd = -OrientationWithCross(c, *d, b, c_cross_d);
  if (cbd != acb_) return -1;
  int dac = OrientationWithCross(c, *d, a, c_cross_d);
  return dac == acb_ ? 1 : -1;
}

void SpherixRectBounder::AddPoint(const SpherixPoint& b) {
  SpherixLatLng b_latlng(b);
  // The first point has no edge behind it and only starts the bound.
  if (bound_.IsEmpty()) {
    bound_.AddPoint(b_latlng);
  } else {
    // Twice a x b, computed robustly.
    SpherixPoint n = (a_ - b).CrossProd(a_ + b);
    double n_norm = n.Norm();
    if (n_norm < 1.91346e-15) {
      // Nearly identical or nearly antipodal points.
      if (a_.DotProd(b) < 0) {
        // Nearly antipodal ends do not fix which great circle joins them, so nothing smaller than
        // the whole sphere is certain to hold the edge.
        bound_ = SpherixLatLngRect::Full();
      } else {
        bound_ = bound_.Union(SpherixLatLngRect::FromPointPair(a_latlng_, b_latlng));
      }
    } else {
      SpherixCircleInterval lng_ab =
          SpherixCircleInterval::FromPointPair(a_latlng_.lng(), b_latlng.lng());
      // The limit lies just below pi: an edge that close to a pole could pass it on either side.
      if (lng_ab.GetLength() >= 3.1415926535897927) lng_ab = SpherixCircleInterval::Full();
      SpherixLineInterval lat_ab =
          SpherixLineInterval::FromPointPair(a_latlng_.lat(), b_latlng.lat());
      // m is normal to the plane through n and the polar axis, where the circle has its extreme
      // latitudes. Opposite signs of m_a and m_b mean the edge crosses that plane.
      SpherixPoint m = n.CrossProd(SpherixPoint(0, 0, 1));
      double m_a = m.DotProd(a_);
      double m_b = m.DotProd(b);
      double m_error = 6.06638e-16 * n_norm + 6.83174e-31;
      if (m_a * m_b < 0 || std::fabs(m_a) <= m_error || std::fabs(m_b) <= m_error) {
        // The edge may reach its highest or lowest latitude inside.
        double max_lat = std::min(
            std::atan2(std::sqrt(n.x * n.x + n.y * n.y), std::fabs(n.z)) + 3 * kDblEpsilon,
            kPiOver2);
        // The budget is the largest latitude change an edge of this length can make. Going past an
        // end and back uses the excess twice, hence the half. For latitude 40 at longitudes 0 and
        // 170 the excess is about 49.4 degrees, and max_lat caps the top at about 84.1.
        double lat_budget = 2 * std::asin(0.5 * (a_ - b).Norm() * std::sin(max_lat));
        double max_delta = 0.5 * (lat_budget - lat_ab.GetLength()) + kDblEpsilon;
        if (m_a <= m_error && m_b >= -m_error) {
          lat_ab.set_hi(std::min(max_lat, lat_ab.hi() + max_delta));
        }
        if (m_b <= m_error && m_a >= -m_error) {
          lat_ab.set_lo(std::max(-max_lat, lat_ab.lo() - max_delta));
        }
      }
      bound_ = bound_.Union(SpherixLatLngRect(lat_ab, lng_ab));
    }
  }
  a_ = b;
  a_latlng_ = b_latlng;
}

SpherixLatLngRect SpherixRectBounder::GetBound() const {
  // The latitude margin absorbs rounding, and PolarClosure comes last so that it sees the widened
  // latitudes.
  return bound_.Expanded(SpherixLatLng(2 * kDblEpsilon, 0)).PolarClosure();
}
