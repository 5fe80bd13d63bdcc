// Small numeric helpers of the search viewport model, shared across the
// search service and the index.
#ifndef VZD_QUALITY_SCORING_VIEWPORT_VIEWPORT_MATH_H_
#define VZD_QUALITY_SCORING_VIEWPORT_VIEWPORT_MATH_H_

#include <stdint.h>

namespace carmo_vzd_offline {
namespace search {

// Feature type codes are hierarchical, four bits per level: 0x12A7 is a
// subtype of 0x12A and of 0x12. True when type is ancestor or below it.
bool IsFeatureTypeOrSubtype(int32_t type, int32_t ancestor);

// x limited to [0, 1].
float Clamp01(float x);

// Eases from 1 at x = a to 1.7 at x = b along the smootherstep curve.
double ZoomEase(double a, double b, double x);

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_QUALITY_SCORING_VIEWPORT_VIEWPORT_MATH_H_
