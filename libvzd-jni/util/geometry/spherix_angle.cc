#include "util/geometry/spherix_angle.h"

#include <cstdio>

std::ostream& operator<<(std::ostream& os, SpherixAngle a) {
  double degrees = a.degrees();
  char buffer[13];
  int n = std::snprintf(buffer, sizeof(buffer), "%.7f", degrees);
  if (n >= 0 && n < static_cast<int>(sizeof(buffer))) return os << buffer;
  return os << degrees;
}

SpherixChordAngle::SpherixChordAngle(SpherixAngle a) {
  if (a.radians() < 0) {
    length2_ = -1;
  } else if (a.radians() > std::numeric_limits<double>::max()) {
    length2_ = std::numeric_limits<double>::infinity();
  } else {
    double length = 2 * std::sin(0.5 * std::fmin(spherix_const::kPi, a.radians()));
    length2_ = length * length;
  }
}

SpherixAngle SpherixChordAngle::ToAngle() const {
  if (is_negative()) return SpherixAngle(-1);
  if (is_infinity()) return SpherixAngle(std::numeric_limits<double>::infinity());
  return SpherixAngle(2 * std::asin(0.5 * std::sqrt(length2_)));
}

SpherixChordAngle SpherixChordAngle::PlusError(double e) const {
  if (is_special()) return *this;
  return FromLength2(std::fmax(0.0, std::fmin(4.0, length2_ + e)));
}

SpherixChordAngle operator+(SpherixChordAngle a, SpherixChordAngle b) {
  double a2 = a.length2(), b2 = b.length2();
  if (b2 == 0) return a;
  if (a2 + b2 >= 4) return SpherixChordAngle::Straight();
  // sin^2 of the sum from the sines and cosines of the halves, one square root.
  double x = a2 * (1 - 0.25 * b2);
  double y = b2 * (1 - 0.25 * a2);
  return SpherixChordAngle::FromLength2(std::fmin(4.0, x + y + 2 * std::sqrt(x * y)));
}
