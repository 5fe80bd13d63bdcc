// The one world range the engine draws, and the test that every world
// rectangle a host command or a stored document hands the engine passes
// where it enters (page bounds, camera positions, background bounds).
//
// A float holds whole screen pixels up to Camera::kFloatPrecisionLimit
// (2^24 - 1) pixels from the world origin (Camera::ExceedsFloatPrecision), and
// no view is zoomed out below Camera::kMinScale pixels per world unit, so
// beyond kFloatPrecisionLimit / kMinScale (about
// 3.4e11) world units from the origin no view resolves a pixel. A side is
// held to at least the inverse (about 3.0e-12): a view of a rect inside these
// bounds, on any screen of 1 to 100000 pixels a side, then has between about
// 1.5e-12 and 3.4e16 pixels per world unit, so its square, the determinant of
// the camera's matrices, stays far inside float range. Within that, a rect
// must also resolve the pixels of its own view: seen `view_px` pixels across
// its larger side, its farthest coordinate lies at most 2^24 - 1 pixels out.
// Pages of 1e22 x 1 or 1 x 1e24, a page 1e23 wide at 1e30, and infinite or
// NaN bounds all fall outside; tiny pages down to 3e-12 and every page at
// the origin up to 3.4e11 fall inside.
#ifndef ENGINE_CAMERA_DRAWABLE_RANGE_H_
#define ENGINE_CAMERA_DRAWABLE_RANGE_H_

#include "engine/camera/camera.h"
#include "engine/scene/types/rect.h"

namespace quillora {

// The farthest world coordinate from the origin the engine draws.
constexpr float kMaxDrawableCoordinate = Camera::kFloatPrecisionLimit / Camera::kMinScale;
// The smallest positive side of a drawable rect.
constexpr float kMinDrawableExtent = 1.0f / kMaxDrawableCoordinate;
// The view a page or a background is checked for: the largest image export.
constexpr int kDrawableViewPx = 4096;

// Whether the engine can draw `r` seen `view_px` pixels across its larger
// side: every coordinate finite and within kMaxDrawableCoordinate of 0, the
// larger side 0 (nothing to view, as page bounds that mean no page) or at
// least kMinDrawableExtent, and the farthest coordinate within
// Camera::kFloatPrecisionLimit pixels of that view. False for an ill-ordered rect.
bool IsDrawableWorldRect(const rect& r, int view_px = kDrawableViewPx);

}  // namespace quillora

#endif  // ENGINE_CAMERA_DRAWABLE_RANGE_H_
