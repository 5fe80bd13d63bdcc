// Intervals of the real line and of the circle of angles, and plane rectangles.
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_INTERVAL_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_INTERVAL_H_

#include <algorithm>

#include "util/geometry/spherix_angle.h"

// Represents closed ranges on a line and on the circle of angles, and pairs of line ranges as
// rectangles. On the line lo > hi means empty, while on the circle it means an arc that passes
// through pi, so the two types are not interchangeable. The circle type gives out its ends by
// value and keeps them normalized through its constructors and methods, whereas the line type lets
// callers write its ends directly. SpherixPlaneRect relies on its two axes being empty together.
class SpherixLineInterval {
 public:
  // Any pair with lo above hi is empty; [1, 0] is the standard form.
  constexpr SpherixLineInterval() : lo_(1), hi_(0) {}
  constexpr SpherixLineInterval(double lo, double hi) : lo_(lo), hi_(hi) {}
  static constexpr SpherixLineInterval Empty() { return SpherixLineInterval(); }
  static SpherixLineInterval FromPointPair(double p, double q) {
    // The ends may come in either order, so the result is never empty for ordinary numbers.
    return p <= q ? SpherixLineInterval(p, q) : SpherixLineInterval(q, p);
  }

  double lo() const { return lo_; }
  double hi() const { return hi_; }
  double operator[](int i) const { return i == 0 ? lo_ : hi_; }
  double& operator[](int i) { return i == 0 ? lo_ : hi_; }
  void set_lo(double v) { lo_ = v; }
  void set_hi(double v) { hi_ = v; }

  bool IsEmpty() const { return lo_ > hi_; }
  double GetCenter() const { return 0.5 * (lo_ + hi_); }
  // Negative for an empty interval, for example -1 for the default one.
  double GetLength() const { return hi_ - lo_; }
  bool Contains(double p) const { return lo_ <= p && p <= hi_; }
  bool Contains(const SpherixLineInterval& y) const {
    // An empty y is contained in everything, even in another empty interval.
    return y.IsEmpty() || (lo_ <= y.lo_ && y.hi_ <= hi_);
  }
  bool Intersects(const SpherixLineInterval& y) const {
    // The larger of the two low ends must lie inside both intervals. Testing it against both high
    // ends also makes an empty operand give false.
    if (lo_ <= y.lo_) return y.lo_ <= hi_ && y.lo_ <= y.hi_;
    return lo_ <= y.hi_ && lo_ <= hi_;
  }
  SpherixLineInterval Union(const SpherixLineInterval& y) const {
    // Empty operands are returned around, since their end values would otherwise stretch the
    // result.
    if (IsEmpty()) return y;
    if (y.IsEmpty()) return *this;
    return SpherixLineInterval(std::min(lo_, y.lo_), std::max(hi_, y.hi_));
  }
  SpherixLineInterval Intersection(const SpherixLineInterval& y) const {
    // Disjoint inputs need no special case: [0, 1] and [2, 3] give [2, 1], which counts as empty.
    return SpherixLineInterval(std::max(lo_, y.lo_), std::min(hi_, y.hi_));
  }
  void AddPoint(double p) {
    if (IsEmpty()) {
      // The old ends of an empty interval mean nothing, so the point replaces both.
      lo_ = hi_ = p;
    } else if (p < lo_) {
      lo_ = p;
    } else if (p > hi_) {
      hi_ = p;
    }
  }
  SpherixLineInterval Expanded(double m) const {
    if (IsEmpty()) return *this;
    // A negative margin shrinks the interval, and one larger than half the length leaves it empty:
    // [0, 1] with -0.6 gives [0.6, 0.4].
    return SpherixLineInterval(lo_ - m, hi_ + m);
  }
  bool operator==(const SpherixLineInterval& y) const {
    // Empty intervals can have different ends, so they are made equal explicitly.
    return (lo_ == y.lo_ && hi_ == y.hi_) || (IsEmpty() && y.IsEmpty());
  }
  bool operator!=(const SpherixLineInterval& y) const { return !(*this == y); }

 private:
  double lo_, hi_;
};

class SpherixCircleInterval {
 public:
  // The empty interval.
  constexpr SpherixCircleInterval() : lo_(spherix_const::kPi), hi_(-spherix_const::kPi) {}
  // Normalising: -pi becomes pi except at the low end of the full interval.
  // Both tests look at the ends as given, so (-pi, -pi) is the point pi.
  SpherixCircleInterval(double lo, double hi) : lo_(lo), hi_(hi) {
    if (lo == -spherix_const::kPi && hi != spherix_const::kPi) lo_ = spherix_const::kPi;
    if (hi == -spherix_const::kPi && lo != spherix_const::kPi) hi_ = spherix_const::kPi;
  }
  static SpherixCircleInterval Empty() { return SpherixCircleInterval(); }
  static SpherixCircleInterval Full() {
    return SpherixCircleInterval(-spherix_const::kPi, spherix_const::kPi);
  }
  static SpherixCircleInterval FromPointPair(double p1, double p2);
  // Counter-clockwise distance from a to b, in [0, 2 pi).
  static double PositiveDistance(double a, double b);

  double lo() const { return lo_; }
  double hi() const { return hi_; }
  // Returns by value, unlike the line interval, so a caller cannot store an end of -pi past the
  // normalization.
  double operator[](int i) const { return i == 0 ? lo_ : hi_; }

  bool IsFull() const { return lo_ == -spherix_const::kPi && hi_ == spherix_const::kPi; }
  bool IsEmpty() const { return lo_ == spherix_const::kPi && hi_ == -spherix_const::kPi; }
  // Also true for the empty interval, which is why methods that split on this often test IsEmpty
  // as well.
  bool IsInverted() const { return lo_ > hi_; }
  double GetCenter() const;
  double GetLength() const;
  SpherixCircleInterval Complement() const;
  double GetComplementCenter() const;
  // Expects p in (-pi, pi]: a p of -pi is not turned into pi here, as Contains(double) does before
  // calling it.
  bool FastContains(double p) const;
  bool Contains(double p) const;
  bool Contains(const SpherixCircleInterval& y) const;
  bool Intersects(const SpherixCircleInterval& y) const;
  void AddPoint(double p);
  SpherixCircleInterval Expanded(double m) const;
  SpherixCircleInterval Union(const SpherixCircleInterval& y) const;

  // Comparing the ends is enough, because the empty interval has just one form, (pi, -pi).
  bool operator==(const SpherixCircleInterval& y) const { return lo_ == y.lo_ && hi_ == y.hi_; }
  bool operator!=(const SpherixCircleInterval& y) const { return !(*this == y); }

 private:
  // This tag selects the constructor that stores the ends unchanged. Its users must pass ends that
  // are already normalized, since a stray -pi could make an arc look full or empty.
  struct Raw {};
  SpherixCircleInterval(double lo, double hi, Raw) : lo_(lo), hi_(hi) {}
  double lo_, hi_;
};

// A (u, v) rectangle of a cube face.
class SpherixPlaneRect {
 public:
  // Both axes start as [1, 0], so the default rectangle is empty and AddRect can build on it.
  SpherixPlaneRect() = default;
  SpherixPlaneRect(const SpherixLineInterval& x, const SpherixLineInterval& y) : x_(x), y_(y) {}
  static SpherixPlaneRect Empty() { return SpherixPlaneRect(); }

  const SpherixLineInterval& x() const { return x_; }
  const SpherixLineInterval& y() const { return y_; }
  const SpherixLineInterval& operator[](int i) const { return i == 0 ? x_ : y_; }
  // Gives direct write access to an axis; the caller must leave both axes empty or neither.
  SpherixLineInterval& operator[](int i) { return i == 0 ? x_ : y_; }

  // Testing one axis is enough as long as x and y are empty together.
  bool IsEmpty() const { return x_.IsEmpty(); }
  void GetCenter(double* u, double* v) const {
    *u = x_.GetCenter();
    *v = y_.GetCenter();
  }
  bool Contains(double u, double v) const { return x_.Contains(u) && y_.Contains(v); }
  void AddRect(const SpherixPlaneRect& other);
  SpherixPlaneRect Expanded(double mx, double my) const;

 private:
  SpherixLineInterval x_, y_;
};

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_INTERVAL_H_
