#include "quality/scoring/viewport/viewport_math.h"

#include <cmath>

namespace carmo_vzd_offline {
namespace search {

bool IsFeatureTypeOrSubtype(int32_t type, int32_t ancestor) {
  // Codes come from stored data: a negative type above a more negative
  // ancestor stops shifting at -1, so stop once the type no longer changes.
  while (type > ancestor) {
    const int32_t parent = type >> 4;
    if (parent == type) return false;
    type = parent;
  }
  return type == ancestor;
}

float Clamp01(float x) {
  if (x < 0.0f) return 0.0f;
  if (x > 1.0f) return 1.0f;
  return x;
}

double ZoomEase(double a, double b, double x) {
  double t = (x - a) / (b - a);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double t3 = t * t * t;
  const double t4 = t3 * t;
  const double t5 = t4 * t;
  // 1 + 0.7 (10t^3 + (6t^5 - 15t^4)), each step one fused multiply-add.
  const double high = std::fma(6.0, t5, -15.0 * t4);
  return std::fma(0.7, std::fma(10.0, t3, high), 1.0);
}

}  // namespace search
}  // namespace carmo_vzd_offline
