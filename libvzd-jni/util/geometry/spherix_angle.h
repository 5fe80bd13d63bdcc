// Angles in radians and chord angles (squared chord lengths between unit points).
#ifndef VZD_UTIL_GEOMETRY_SPHERIX_ANGLE_H_
#define VZD_UTIL_GEOMETRY_SPHERIX_ANGLE_H_

#include <cmath>
#include <limits>
#include <ostream>

#include "util/geometry/spherix_point.h"

namespace spherix_const {
constexpr double kPi = 3.141592653589793;
constexpr double kPiOver2 = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDblEpsilon = 2.220446049250313e-16;
constexpr double kDegreesPerRadian = 57.29577951308232;
}  // namespace spherix_const

class SpherixAngle {
 public:
  constexpr SpherixAngle() : radians_(0) {}
  constexpr explicit SpherixAngle(double radians) : radians_(radians) {}
  SpherixAngle(const SpherixPoint& a, const SpherixPoint& b)
      : radians_(SpherixPoint::Angle(a, b)) {}
  static constexpr SpherixAngle Radians(double r) { return SpherixAngle(r); }

  double radians() const { return radians_; }
  double degrees() const { return radians_ * spherix_const::kDegreesPerRadian; }

  // Into (-pi, pi].
  void Normalize() {
    radians_ = std::remainder(radians_, spherix_const::kTwoPi);
    if (radians_ <= -spherix_const::kPi) radians_ = spherix_const::kPi;
  }
  SpherixAngle Normalized() const {
    SpherixAngle a = *this;
    a.Normalize();
    return a;
  }

  bool operator==(SpherixAngle o) const { return radians_ == o.radians_; }
  bool operator!=(SpherixAngle o) const { return radians_ != o.radians_; }
  bool operator<(SpherixAngle o) const { return radians_ < o.radians_; }
  bool operator>(SpherixAngle o) const { return radians_ > o.radians_; }
  bool operator<=(SpherixAngle o) const { return radians_ <= o.radians_; }
  bool operator>=(SpherixAngle o) const { return radians_ >= o.radians_; }

 private:
  double radians_;
};

// Degrees with 7 decimals; the default double form when that does not fit 13 bytes.
std::ostream& operator<<(std::ostream& os, SpherixAngle a);

class SpherixChordAngle {
 public:
  constexpr SpherixChordAngle() : length2_(0) {}
  // From two unit points.
  SpherixChordAngle(const SpherixPoint& a, const SpherixPoint& b)
      : length2_(std::fmin(4.0, (a - b).Norm2())) {}
  explicit SpherixChordAngle(SpherixAngle a);

  static constexpr SpherixChordAngle FromLength2(double length2) {
    return SpherixChordAngle(length2, 0);
  }
  static constexpr SpherixChordAngle Zero() { return FromLength2(0); }
  static constexpr SpherixChordAngle Right() { return FromLength2(2); }
  static constexpr SpherixChordAngle Straight() { return FromLength2(4); }
  static constexpr SpherixChordAngle Negative() { return FromLength2(-1); }
  static constexpr SpherixChordAngle Infinity() {
    return FromLength2(std::numeric_limits<double>::infinity());
  }

  double length2() const { return length2_; }
  bool is_negative() const { return length2_ < 0; }
  bool is_infinity() const { return length2_ == std::numeric_limits<double>::infinity(); }
  bool is_special() const { return is_negative() || is_infinity(); }

  SpherixAngle ToAngle() const;
  SpherixChordAngle PlusError(double e) const;
  double Sin2() const { return length2_ * (1 - 0.25 * length2_); }
  double Sin() const { return std::sqrt(Sin2()); }

  bool operator==(SpherixChordAngle o) const { return length2_ == o.length2_; }
  bool operator!=(SpherixChordAngle o) const { return length2_ != o.length2_; }
  bool operator<(SpherixChordAngle o) const { return length2_ < o.length2_; }
  bool operator>(SpherixChordAngle o) const { return length2_ > o.length2_; }
  bool operator<=(SpherixChordAngle o) const { return length2_ <= o.length2_; }
  bool operator>=(SpherixChordAngle o) const { return length2_ >= o.length2_; }

 private:
  constexpr SpherixChordAngle(double length2, int) : length2_(length2) {}
  double length2_;
};

// Sum of two non-special chord angles, without trigonometry.
SpherixChordAngle operator+(SpherixChordAngle a, SpherixChordAngle b);

#endif  // VZD_UTIL_GEOMETRY_SPHERIX_ANGLE_H_
