#include "engine/camera_controller/camera_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/camera_controller/usable_view.h"
#include "engine/util/animation/animation_curve.h"
#include "engine/util/animation/interpolator.h"
#include "engine/util/dbg/log.h"

namespace quillora {

namespace {

// Requested and current views within one per cent of each other agree.
constexpr float kSlack = 1.01f;
// A view narrower than this share of the page is zoomed in too far.
constexpr float kMinPageShare = 0.1f;
// Screen offsets up to this many pixels are left alone.
constexpr float kMinOffsetPx = 0.1f;

// How far the page's edges [low, high] on one axis of `size` screen pixels
// must move so that they leave no more than `padding` (or, for a page
// smaller than the screen, an equal share on both sides) uncovered.
float EdgeOffset(float low, float high, float size, float padding) {
  const float m = std::max(padding, (1.0f - (high - low) / size) / 2.0f);
  float d = 0.0f;
  if (high < size * (1.0f - m)) d = -(size * (1.0f - m) - high);
  if (low > m * size) d += low - m * size;
  return d;
}

}  // namespace

DefaultCameraController::DefaultCameraController(std::shared_ptr<Camera> camera,
                                                 std::shared_ptr<PageBounds> page,
                                                 std::shared_ptr<FrameState> frame_state,
                                                 std::shared_ptr<input::InputDispatch> dispatch,
                                                 std::shared_ptr<AnimationController> animations)
    : input::InputHandler(input::kCameraControllerPriority),
      camera_(std::move(camera)),
      page_(std::move(page)),
      frame_state_(std::move(frame_state)),
      animations_(std::move(animations)) {
  RegisterForInput(std::move(dispatch));
}

void DefaultCameraController::SetMargins(float top, float bottom, float left, float right) {
  margins_ = {top, bottom, left, right};
}

void DefaultCameraController::SetCameraPosition(const rect& position) {
  if (!page_->HasPage()) {
    StopAnimation();
    return;
  }
  // A refused position, as a refused animation, leaves a running animation
  // going on to its own target.
  if (!IsUsableWindow(position)) {
    QN_LOG(kLogCategoryError, "ignoring camera position %s", position.ToString().c_str());
    return;
  }
  const rect target = Clamp(position);
  if (!TrySetWorldWindow(target, camera_.get())) {
    KeepView(target);
    return;
  }
  StopAnimation();
}

void DefaultCameraController::AnimateTo(const rect& position, double duration_s) {
  if (!IsUsableWindow(position)) {
    QN_LOG(kLogCategoryError, "ignoring camera animation to %s", position.ToString().c_str());
    return;
  }
  // Without a page nothing is clamped.
  StartAnimation(page_->HasPage() ? Clamp(position) : position, duration_s);
}

int32_t DefaultCameraController::OnInput(input::InputData& data, const Camera& /*camera*/) {
  if (page_->HasPage() && data.activeCount == 0) {
    SnapBack();
  } else {
    StopAnimation();
  }
  return input::Pass;
}

rect DefaultCameraController::ZoomOutBounds(const rect& page) const {
  rect bounds = page.ScaledAboutCenter(1.0f + padding_);
  QN_LOG(kLogCategoryCamera, "page bounds: %s, zoomOutBounds: %s", page.ToString().c_str(),
         bounds.ToString().c_str());
  if (margins_.IsZero()) return bounds;
  const glm::ivec2 dim = camera_->ScreenDim();
  const Margins fractions = margins_.ToFractions(dim.x, dim.y).Clamp(kMaxMarginFraction);
  const rect free = ApplyMargins(fractions, rect::FromCorners({0, 0}, glm::vec2(dim)));
  bounds = RemoveMargins(fractions, bounds.ExpandedToAspectRatio(free.AspectRatio()));
  QN_LOG(kLogCategoryCamera, "zoom bounds after margin correction: %s",
         bounds.ToString().c_str());
  return bounds;
}

rect DefaultCameraController::Clamp(const rect& requested) const {
  const rect page = page_->EffectivePageRect();
  const rect zoom_out = ZoomOutBounds(page);
  if (requested.Width() > kSlack * zoom_out.Width() &&
      requested.Height() > kSlack * zoom_out.Height()) {
    QN_LOG(kLogCategoryCamera, "zoomed out too far, animating from %s to %s",
           requested.ToString().c_str(), zoom_out.ToString().c_str());
    return zoom_out;
  }
  if (requested.ScaledAboutCenter(kSlack).Contains(page)) return requested;
  return KeepOnPage(requested, page);
}

rect DefaultCameraController::KeepOnPage(const rect& requested, const rect& page) const {
  Camera view;
  view.CopyFrom(*camera_);
  rect r = requested;
  view.SetWorldWindow(r);
  const float min_width = page_->bounds().Width() * kMinPageShare;
  const bool zoomed_in = r.Width() < min_width;
  QN_LOG(kLogCategoryCamera, "zoomed in too far: %d", zoomed_in ? 1 : 0);
  if (zoomed_in) {
    r = r.ScaledAboutCenter(min_width / r.Width());
    view.SetWorldWindow(r);
  }
  const rect on_screen = view.ConvertRect(page, CoordType::WorldPosition, CoordType::ScreenPosition);
  const glm::vec2 size(view.ScreenDim());
  const glm::vec2 offset(EdgeOffset(on_screen.Left(), on_screen.Right(), size.x, padding_),
                         EdgeOffset(on_screen.Bottom(), on_screen.Top(), size.y, padding_));
  if (glm::length(offset) <= kMinOffsetPx && !zoomed_in) return r;
  const rect result = r.Translate(
      view.ConvertPosition(offset, CoordType::ScreenDistance, CoordType::WorldDistance));
  QN_LOG(kLogCategoryCamera, "looking too far off page, animating from %s to %s",
         requested.ToString().c_str(), result.ToString().c_str());
  return result;
}

void DefaultCameraController::SnapBack() {
  if (IsAnimating()) return;
  const rect current = camera_->VisibleWorldRect();
  if (!IsUsableWindow(current)) {
    QN_LOG(kLogCategoryWarning, "no snap back from the view %s", current.ToString().c_str());
    return;
  }
  const rect target = Clamp(current);
  if (current.ScaledAboutCenter(kSlack).Contains(target) &&
      target.ScaledAboutCenter(kSlack).Contains(current)) {
    return;
  }
  StartAnimation(target, kSnapBackDurationS);
}

void DefaultCameraController::StartAnimation(const rect& target, double duration_s) {
  if (!IsUsableWindow(target)) {
    QN_LOG(kLogCategoryError, "no camera animation to %s", target.ToString().c_str());
    return;
  }
  Camera view;
  view.CopyFrom(*camera_);
  if (!TrySetWorldWindow(target, &view)) {
    KeepView(target);
    return;
  }
  Camera* camera = camera_.get();
  animation_ = std::make_unique<FixedInterpAnimation<rect>>(
      duration_s, [camera] { return camera->VisibleWorldRect(); },
      // A step between two usable views is one too, but for float rounding
      // or a view that was not usable when the animation began (the screen
      // grew); such steps are skipped.
      [camera](rect r) { TrySetWorldWindow(r, camera); },
      target,
      std::make_unique<SmoothStepAnimationCurve>(), std::make_unique<Interpolator<rect>>());
  animations_->AddAnimation(animation_.get());
}

void DefaultCameraController::KeepView(const rect& target) {
  const rect page = page_->EffectivePageRect();
  if (kept_for_page_ == page) return;
  kept_for_page_ = page;
  QN_LOG(kLogCategoryWarning,
         "keeping the camera at %s: the view of %s for the page %s is beyond the drawable world "
         "range",
         camera_->VisibleWorldRect().ToString().c_str(), target.ToString().c_str(),
         page.ToString().c_str());
}

}  // namespace quillora
