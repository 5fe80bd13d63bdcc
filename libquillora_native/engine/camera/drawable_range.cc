#include "engine/camera/drawable_range.h"

#include <algorithm>
#include <cmath>

namespace quillora {

bool IsDrawableWorldRect(const rect& r, float view_px) {
  float farthest = 0;
  for (const float v : {r.Left(), r.Bottom(), r.Right(), r.Top()}) {
    // Written so that NaN fails.
    if (!(std::fabs(v) <= kMaxDrawableCoordinate)) return false;
    farthest = std::max(farthest, std::fabs(v));
  }
  if (!r.IsWellOrdered()) return false;
  const float side = std::max(r.Width(), r.Height());
  if (side == 0) return true;
  if (side < kMinDrawableExtent) return false;
  // Both sides stay far inside float range for bounded coordinates; NaN
  // pixels fail.
  return farthest * view_px <= Camera::kFloatPrecisionLimit * side;
}

}  // namespace quillora
