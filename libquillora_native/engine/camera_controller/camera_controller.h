// Keeps the view on the page. When the last finger lifts after panning or
// zooming, the visible world rect is checked against the page and, when the
// view shows too much outside it, is zoomed out beyond it or zoomed in too
// far, the camera is animated back. The host's camera positions are clamped
// the same way. Screen margins (covered by the host's own interface) and a
// padding fraction widen what counts as on the page. Every view the
// controller moves the camera to passes the camera command's test
// (IsUsableView); for one that would not, the camera keeps its view, so that
// a far page is still a page without the screen going beyond what it draws.
#ifndef ENGINE_CAMERA_CONTROLLER_CAMERA_CONTROLLER_H_
#define ENGINE_CAMERA_CONTROLLER_CAMERA_CONTROLLER_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/camera/camera.h"
#include "engine/input/input_dispatch.h"
#include "engine/input/input_handler.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/types/rect.h"
#include "engine/service/service_definition.h"
#include "engine/util/animation/animation_controller.h"
#include "engine/util/animation/fixed_interp_animation.h"

namespace quillora {

class CameraController {
 public:
  virtual ~CameraController() = default;
  // Screen pixels covered by the host's interface.
  virtual void SetMargins(float top, float bottom, float left, float right) = 0;
  // The share of the page's size the view may show beyond it.
  virtual void SetPadding(float padding) = 0;
  virtual void StopAnimation() = 0;
  // Stops the animation and shows `position` clamped to the page; without a
  // page only stops the animation.
  virtual void SetCameraPosition(const rect& position) = 0;
  // Replaces the animation by one to `position`, clamped to the page when
  // there is one.
  // Both refuse, with a logged line, a position that is no usable window or
  // whose clamped view is not usable, and a refused call changes nothing: the
  // camera keeps its view and a running animation goes on to its target.
  virtual void AnimateTo(const rect& position, double duration_s) = 0;
  virtual int32_t OnInput(input::InputData& data, const Camera& camera) = 0;
};

class DefaultCameraController : public CameraController, public input::InputHandler {
 public:
  static constexpr double kSnapBackDurationS = 0.4;
  static constexpr float kDefaultPadding = 0.1f;
  // Margins beyond this share of the screen count as this share.
  static constexpr float kMaxMarginFraction = 0.4f;

  DefaultCameraController(std::shared_ptr<Camera> camera, std::shared_ptr<PageBounds> page,
                          std::shared_ptr<FrameState> frame_state,
                          std::shared_ptr<input::InputDispatch> dispatch,
                          std::shared_ptr<AnimationController> animations);

  void SetMargins(float top, float bottom, float left, float right) override;
  void SetPadding(float padding) override { padding_ = padding; }
  void StopAnimation() override { animation_.reset(); }
  void SetCameraPosition(const rect& position) override;
  void AnimateTo(const rect& position, double duration_s) override;
  // Snaps back when the last finger lifted; any other sample stops the
  // animation. Always passes.
  int32_t OnInput(input::InputData& data, const Camera& camera) override;

  // The rect to show for the requested one.
  rect Clamp(const rect& requested) const;
  bool IsAnimating() const { return animation_ != nullptr && !animation_->IsDone(); }
  const Margins& margins() const { return margins_; }
  float padding() const { return padding_; }

 private:
  void SnapBack();
  // Replaces the current animation by one to `target`, unless its view is
  // not usable.
  void StartAnimation(const rect& target, double duration_s);
  // For a move to `target` the camera refused: logged once for each page, not
  // at each snap back or wheel step after.
  void KeepView(const rect& target);
  // The page padded, and grown so that the margins cut off leave it whole.
  rect ZoomOutBounds(const rect& page) const;
  // The view moved (and, when `zoomed_in`, first widened) so that the page
  // leaves no more than the padding uncovered at either edge.
  rect KeepOnPage(const rect& requested, const rect& page) const;

  std::shared_ptr<Camera> camera_;
  std::shared_ptr<PageBounds> page_;
  Margins margins_;
  float padding_ = kDefaultPadding;
  std::shared_ptr<FrameState> frame_state_;
  std::shared_ptr<AnimationController> animations_;
  std::unique_ptr<FixedInterpAnimation<rect>> animation_;
  // The page of the last logged KeepView.
  std::optional<rect> kept_for_page_;
};

// The camera controller service.
using CameraControllerServiceDefinition =
    InterfaceServiceDefinition<CameraController, DefaultCameraController, Camera, PageBounds,
                               FrameState, input::InputDispatch, AnimationController>;

}  // namespace quillora

#endif  // ENGINE_CAMERA_CONTROLLER_CAMERA_CONTROLLER_H_
