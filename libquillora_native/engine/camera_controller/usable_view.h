// What a view must be for the engine to draw through it and convert input
// with it. The camera command, gestures and the engine's own camera moves
// keep the camera inside these limits; the camera itself does not check them.
#ifndef ENGINE_CAMERA_CONTROLLER_USABLE_VIEW_H_
#define ENGINE_CAMERA_CONTROLLER_USABLE_VIEW_H_

#include "engine/camera/camera.h"
#include "engine/scene/types/rect.h"

namespace quillora {

// Finite, with an area that is a positive normal float: the page and stroke
// tests that compare areas still tell it from nothing.
bool IsUsableWindow(const rect& window);

// How far the visible window reaches from the world origin, in screen pixels
// (the measure of Camera::ExceedsFloatPrecision); infinite when not finite.
float ViewReach(const Camera& camera);

// Finite matrices and a visible window of positive width and height that is
// drawable as the screen shows it: IsDrawableWorldRect, seen across its
// larger side at the camera's pixels per world unit. The camera command takes
// only rects whose view passes, so a view the host may set a gesture may keep
// and leave. The scale comes from the matrices: far from the origin the
// window's corners each carry a float step of rounding, which over a small
// window moves its width by a few percent.
bool IsUsableView(const Camera& camera);

// Whether a gesture may move the camera from `current` to `moved`: into a
// usable view, or, from a view that is not usable, to a finite one that
// reaches no farther (so the user can move back).
bool MayMoveView(const Camera& current, const Camera& moved);

// Shows `window` on `camera` when the view it gives passes IsUsableView, as
// the camera command takes it; otherwise (also for a window without a
// positive width and height) leaves the camera as it was. True when shown.
bool TrySetWorldWindow(const rect& window, Camera* camera);

}  // namespace quillora

#endif  // ENGINE_CAMERA_CONTROLLER_USABLE_VIEW_H_
