/*
 * Implements arithmetic on closed arcs of the circle and the joint operations of plane rectangles.
 * An arc runs counter-clockwise from lo_ to hi_, and lo_ > hi_ means that it passes through pi, so
 * many methods split on IsInverted. Ends are kept in (-pi, pi], with -pi reserved for the full and
 * empty intervals; code that uses the Raw constructor must keep to this itself.
 */
#include "util/geometry/spherix_interval.h"

#include <cmath>

using spherix_const::kDblEpsilon;
using spherix_const::kPi;
using spherix_const::kTwoPi;

double SpherixCircleInterval::PositiveDistance(double a, double b) {
  double d = b - a;
  if (d >= 0) return d;
  // Written this way to keep precision for a near pi and b near -pi.
  return (b + kPi) - (a - kPi);
}

SpherixCircleInterval SpherixCircleInterval::FromPointPair(double p1, double p2) {
  if (p1 == -kPi) p1 = kPi;
  if (p2 == -kPi) p2 = kPi;
  // Picks the order that gives the shorter arc: 3 and -3 become [3, -3] across pi, about 0.28
  // long.
  if (PositiveDistance(p1, p2) <= kPi) return SpherixCircleInterval(p1, p2, Raw());
  return SpherixCircleInterval(p2, p1, Raw());
}

double SpherixCircleInterval::GetCenter() const {
  double c = 0.5 * (lo_ + hi_);
  if (!IsInverted()) return c;
  // The plain mean of an inverted interval is the middle of the gap, so the centre is half a turn
  // away: [3, -3] has mean 0 and centre pi.
  return c <= 0 ? c + kPi : c - kPi;
}

double SpherixCircleInterval::GetLength() const {
  double length = hi_ - lo_;
  if (length >= 0) return length;
  length += kTwoPi;
  // The empty interval comes to exactly 0 here and is reported as -1, which keeps it apart from a
  // single point of length 0.
  return length > 0 ? length : -1;
}

SpherixCircleInterval SpherixCircleInterval::Complement() const {
  // Swapping the ends of a point would give the same point back, so it is handled apart. Full and
  // empty turn into each other through the swap.
  if (lo_ == hi_) return Full();
  return SpherixCircleInterval(hi_, lo_, Raw());
}

double SpherixCircleInterval::GetComplementCenter() const {
  if (lo_ != hi_) return Complement().GetCenter();
  return hi_ <= 0 ? hi_ + kPi : hi_ - kPi;
}

bool SpherixCircleInterval::FastContains(double p) const {
  // The empty interval has lo_ equal to pi, so without the last test it would seem to contain pi.
  if (IsInverted()) return (p >= lo_ || p <= hi_) && !IsEmpty();
  return p >= lo_ && p <= hi_;
}

bool SpherixCircleInterval::Contains(double p) const {
  if (p == -kPi) p = kPi;
  return FastContains(p);
}

bool SpherixCircleInterval::Contains(const SpherixCircleInterval& y) const {
  if (IsInverted()) {
    if (y.IsInverted()) return y.lo_ >= lo_ && y.hi_ <= hi_;
    // A y that does not cross pi must fit whole into one of the two pieces, [lo_, pi] or [-pi,
    // hi_].
    return (y.lo_ >= lo_ || y.hi_ <= hi_) && !IsEmpty();
  }
  if (y.IsInverted()) return IsFull() || y.IsEmpty();
  return y.lo_ >= lo_ && y.hi_ <= hi_;
}

bool SpherixCircleInterval::Intersects(const SpherixCircleInterval& y) const {
  if (IsEmpty() || y.IsEmpty()) return false;
  // Two inverted intervals both contain pi, so they meet there.
  if (IsInverted()) return y.IsInverted() || y.lo_ <= hi_ || y.hi_ >= lo_;
  if (y.IsInverted()) return y.lo_ <= hi_ || y.hi_ >= lo_;
  return y.lo_ <= hi_ && y.hi_ >= lo_;
}

void SpherixCircleInterval::AddPoint(double p) {
  if (p == -kPi) p = kPi;
  if (FastContains(p)) return;
  if (IsEmpty()) {
    lo_ = hi_ = p;
    return;
  }
  double dlo = PositiveDistance(p, lo_);
  double dhi = PositiveDistance(hi_, p);
  // Grows the end that needs the smaller step: adding -0.5 to [0, 1] moves lo_ by 0.5, not hi_ by
  // 4.78.
  if (dlo < dhi) {
    lo_ = p;
  } else {
    hi_ = p;
  }
}

SpherixCircleInterval SpherixCircleInterval::Expanded(double m) const {
  if (m >= 0) {
    if (IsEmpty()) return *this;
    // Once the margins close the gap, the wrapped ends would overlap and describe a short arc, so
    // the full circle is returned first.
    if (GetLength() + 2 * m + 2 * kDblEpsilon >= kTwoPi) return Full();
  } else {
    if (IsFull()) return *this;
    if (GetLength() + 2 * m - 2 * kDblEpsilon <= 0) return Empty();
  }
  SpherixCircleInterval result(std::remainder(lo_ - m, kTwoPi), std::remainder(hi_ + m, kTwoPi));
  // Full results have already been returned, so a low end of -pi is made pi; left with a high end
  // of pi it would read as the full circle.
  if (result.lo_ <= -kPi) result.lo_ = kPi;
  return result;
}

SpherixCircleInterval SpherixCircleInterval::Union(const SpherixCircleInterval& y) const {
  if (y.IsEmpty()) return *this;
  if (FastContains(y.lo_)) {
    if (FastContains(y.hi_)) {
      if (Contains(y)) return *this;
      // Both ends of y lie inside but y does not, so y covers the gap: [-3, 3] and [2, -2]
      // together make the whole circle.
      return Full();
    }
    return SpherixCircleInterval(lo_, y.hi_, Raw());
  }
  if (FastContains(y.hi_)) return SpherixCircleInterval(y.lo_, hi_, Raw());
  // Neither end of y is inside this interval, so if y holds lo_ it holds all of it.
  if (IsEmpty() || y.FastContains(lo_)) return y;
  double dlo = PositiveDistance(y.hi_, lo_);
  double dhi = PositiveDistance(hi_, y.lo_);
  // The intervals are disjoint, and the union bridges the smaller of the two gaps.
  if (dlo < dhi) return SpherixCircleInterval(y.lo_, hi_, Raw());
  return SpherixCircleInterval(lo_, y.hi_, Raw());
}

void SpherixPlaneRect::AddRect(const SpherixPlaneRect& other) {
  for (int k = 0; k < 2; ++k) {
    const SpherixLineInterval& o = other[k];
    SpherixLineInterval& t = (*this)[k];
    // An empty interval still has end values, which would distort the minimum and maximum below.
    if (o.IsEmpty()) continue;
    if (t.IsEmpty()) {
      t = o;
    } else {
      t = SpherixLineInterval(std::min(t.lo(), o.lo()), std::max(t.hi(), o.hi()));
    }
  }
}

SpherixPlaneRect SpherixPlaneRect::Expanded(double mx, double my) const {
  SpherixLineInterval x = x_.Expanded(mx), y = y_.Expanded(my);
  // IsEmpty looks at x alone, so a rectangle that vanishes on one axis must become empty on both.
  if (x.IsEmpty() || y.IsEmpty()) return Empty();
  return SpherixPlaneRect(x, y);
}
