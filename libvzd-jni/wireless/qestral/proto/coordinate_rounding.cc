/*
 * Scales an angle to the target unit and rounds it in one shared helper, so that the conversions
 * to integers treat halves, NaN and large values alike.
 */
#include "wireless/qestral/proto/coordinate_rounding.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace vzd {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;

// Nearest integer, halves to even, whatever rounding mode the caller set.
int32_t RoundHalfEvenSaturated(double value) {
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast, because converting a double outside the int32_t range
  // is undefined.
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  // nearbyint follows the current rounding mode, so the caller's mode is set aside and put back
  // afterwards.
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  std::fesetround(saved);
  return static_cast<int32_t>(rounded);
}

}  // namespace

int32_t DegreesToE7(double degrees) { return RoundHalfEvenSaturated(degrees * 1e7); }

int32_t DegreesToE6(double degrees) { return RoundHalfEvenSaturated(degrees * 1000000.0); }

int32_t RadiansToE6(double radians) {
  return RoundHalfEvenSaturated(radians * kDegreesPerRadian * 1000000.0);
}

double E7ToRadians(int32_t e7) { return static_cast<double>(e7) * 1e-7 * (kPi / 180.0); }

}  // namespace vzd
