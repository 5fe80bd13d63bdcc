// The one world range the engine draws: the test that every world rectangle
// the camera command, a gesture, page bounds, background bounds and an image
// export hand the engine passes, each for the pixels of the view it is drawn
// into.
//
// A rect seen `view_px` pixels across its larger side reaches its farthest
// coordinate's distance from the world origin times view_px / side in those
// pixels. Floats hold whole pixels up to a reach of
// Camera::kFloatPrecisionLimit (2^24 - 1): within it, every pixel of the view
// has world coordinates of its own, which a screen needs for its input. So
// the camera command, gestures and the camera controller's own moves (onto a
// page, snapping back to it) check the window the screen shows
// (IsUsableView).
//
// An image takes no input. The engine holds a drawing's geometry in world
// floats, and an image of it at any size shows what those floats hold: a
// larger image only magnifies the float steps at the drawing's coordinates
// (measured: drawings anywhere in the camera's range export at 1 to 4096
// pixels as the same drawing at the origin does, within a few float steps a
// side). So page bounds, background bounds and exports are checked for the
// coarsest image, kImageViewPx, one pixel across: the larger side must still
// span about a float step at the farthest coordinate.
//
// No view is zoomed out below Camera::kMinScale pixels per world unit, so
// beyond kFloatPrecisionLimit / kMinScale (about 3.4e11) world units from the
// origin no view resolves a pixel. A larger side is held to at least the
// inverse (about 3.0e-12): a view of a rect inside these bounds, of 1 to
// 100000 pixels a side, then has between about 1.5e-12 and 3.4e16 pixels per
// world unit, so its square, the determinant of the camera's matrices, stays
// far inside float range.
#ifndef ENGINE_CAMERA_DRAWABLE_RANGE_H_
#define ENGINE_CAMERA_DRAWABLE_RANGE_H_

#include "engine/camera/camera.h"
#include "engine/scene/types/rect.h"

namespace quillora {

// The farthest world coordinate from the origin the engine draws.
constexpr float kMaxDrawableCoordinate = Camera::kFloatPrecisionLimit / Camera::kMinScale;
// The smallest positive larger side of a drawable rect.
constexpr float kMinDrawableExtent = 1.0f / kMaxDrawableCoordinate;
// The view pages, backgrounds and image exports are checked for.
constexpr float kImageViewPx = 1.0f;

// Whether the engine draws `r` seen `view_px` pixels across its larger side:
// every coordinate finite and within kMaxDrawableCoordinate of 0, well
// ordered, the larger side 0 (nothing to view, as page bounds that mean no
// page) or at least kMinDrawableExtent, and the farthest coordinate within
// Camera::kFloatPrecisionLimit pixels of the origin.
bool IsDrawableWorldRect(const rect& r, float view_px);

}  // namespace quillora

#endif  // ENGINE_CAMERA_DRAWABLE_RANGE_H_
