#include "quality/scoring/viewport/viewport_math.h"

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

}  // namespace search
}  // namespace carmo_vzd_offline
