/*
 * Judges whether a camera's view can be used. IsUsableView is the strict test; MayMoveView falls
 * back on the looser FiniteView and a comparison of ViewReach when the current view already fails
 * the strict one. Only TrySetWorldWindow changes the camera it is given, and only after a copy has
 * passed.
 */
#include "engine/camera_controller/usable_view.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/camera/drawable_range.h"

namespace quillora {
namespace {

bool FiniteMatrix(const glm::mat4& m) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!std::isfinite(m[c][r])) return false;
    }
  }
  return true;
}

bool FiniteMatrices(const Camera& camera) {
  return FiniteMatrix(camera.world_to_screen()) && FiniteMatrix(camera.screen_to_world()) &&
         FiniteMatrix(camera.world_to_ndc());
}

// Matrices and window finite, window usable.
bool FiniteView(const Camera& camera) {
  return FiniteMatrices(camera) && IsUsableWindow(camera.VisibleWorldRect());
}

}  // namespace

bool IsUsableWindow(const rect& window) {
  // Positive sides are not enough: 1e-20 by 1e-20 gives an area near 1e-40, below FLT_MIN, and
  // 1e20 by 1e20 overflows to infinity.
  const float area = window.Area();
  return std::isfinite(window.Left()) && std::isfinite(window.Right()) &&
         std::isfinite(window.Bottom()) && std::isfinite(window.Top()) && window.Width() > 0 &&
         window.Height() > 0 && std::isfinite(area) && area >= FLT_MIN;
}

float ViewReach(const Camera& camera) {
  const float k = camera.ScreenPixelsPerWorldUnit();
  const rect window = camera.VisibleWorldRect();
  float reach = 0.0f;
  for (const float v : {window.Left(), window.Bottom(), window.Right(), window.Top()}) {
    // The farthest edge decides: at 2 pixels per world unit, edges at -300 and 100 give 600. Once
    // infinite, the reach stays infinite.
    const float r = std::fabs(k * v);
    // Written so that NaN counts as infinitely far.
    if (!(r <= reach)) reach = std::isnan(r) ? INFINITY : r;
  }
  return reach;
}

bool IsUsableView(const Camera& camera) {
  const rect window = camera.VisibleWorldRect();
  return FiniteMatrices(camera) && window.Width() > 0 && window.Height() > 0 &&
         IsDrawableWorldRect(window, camera.ScreenPixelsPerWorldUnit() *
                                         std::max(window.Width(), window.Height()));
}

bool MayMoveView(const Camera& current, const Camera& moved) {
  if (IsUsableView(moved)) return true;
  // With a window near x = 2e7, a pan towards the origin lowers the reach and passes, while one
  // away from it raises the reach and is refused.
  return !IsUsableView(current) && FiniteView(moved) && ViewReach(moved) <= ViewReach(current);
}

bool TrySetWorldWindow(const rect& window, Camera* camera) {
  // Written so that NaN fails; the camera takes no window without an area.
  if (!(window.Width() > 0 && window.Height() > 0)) return false;
  Camera view;
  view.CopyFrom(*camera);
  view.SetWorldWindow(window);
  if (!IsUsableView(view)) return false;
  camera->CopyFrom(view);
  return true;
}

}  // namespace quillora
