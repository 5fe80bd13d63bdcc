/*
 * Turns touch, mouse and wheel samples into new camera views. OnInput hands wheel samples to Wheel
 * and other samples to the gesture detector; either way the new view is built on a copy of the
 * camera, and TakeView puts it in place only if MayMoveView accepts it. The window saved at the
 * first touch is what a cancel restores.
 */
#include "engine/camera_controller/pan_handler.h"

#include <cmath>

#include "engine/camera_controller/usable_view.h"
#include "engine/util/dbg/log.h"

namespace quillora {

using input::InputData;
using settings::Flag;

DefaultPanHandler::DefaultPanHandler(std::shared_ptr<input::InputDispatch> dispatch,
                                     std::shared_ptr<Camera> camera,
                                     std::shared_ptr<settings::Flags> flags,
                                     std::shared_ptr<CameraController> camera_controller)
    : input::InputHandler(input::kPanHandlerPriority),
      camera_(std::move(camera)),
      camera_controller_(std::move(camera_controller)),
      flags_(std::move(flags)) {
  RegisterForInput(std::move(dispatch));
}

void DefaultPanHandler::SetOneFingerPanEnabled(bool enabled) {
  QN_LOG(kLogCategoryInput, "enabling one finger pan: %d", enabled ? 1 : 0);
  one_finger_pan_ = enabled;
}

int32_t DefaultPanHandler::OnInput(InputData& data, const Camera& /*camera*/) {
  if (!flags_->GetFlag(Flag::PanZoomEnabled)) {
    detector_.Reset();
    return input::Refuse;
  }
  if (data.Get(input::Cancel)) {
    // Undoes the whole gesture; there is nothing to undo before a first touch.
    detector_.Reset();
    if (IsUsableWindow(saved_window_)) camera_->SetWorldWindow(saved_window_);
    return input::Refuse;
  }
  // Read before any step moves the camera, so a wheel sample is captured or passed according to
  // the view it arrived in.
  const bool imprecise = !camera_->IsWithinZoomLimits();
  if (data.Get(input::TDown) && data.activeCount == 1) {
    // Only a first pointer gets here, so a second finger landing mid-gesture neither replaces the
    // window to restore nor resets the detector.
    saved_window_ = camera_->VisibleWorldRect();
    detector_.Reset();
    detector_.set_allow_single_pointer(
        one_finger_pan_ || data.Get(input::Right) ||
        // Once a stylus was seen (pen mode), a finger pans alone.
        (data.type == input::kTouchInputType && flags_->GetFlag(Flag::PenMode)));
  }
  if (data.Get(input::WheelDown) || data.Get(input::WheelUp)) {
    Wheel(data);
    return imprecise ? input::Capture : input::Pass;
  }
  const bool active = detector_.OnInput(data, *camera_);
  TransformStep step;
  if (detector_.GetTransform(&step)) {
    Camera moved;
    moved.CopyFrom(*camera_);
    // Scaling comes first because the centre is read from the scaled copy. A translation of (100,
    // -50) takes a centre of (500, 500) to (400, 550).
    moved.Scale(step.scale, step.pivot);
    // The content follows the fingers.
    moved.CenterOn(moved.VisibleWorldRect().Center() - step.translation);
    TakeView(moved);
  }
  return active ? input::Capture : input::Pass;
}

bool DefaultPanHandler::TakeView(const Camera& moved) {
  if (MayMoveView(*camera_, moved)) {
    camera_->CopyFrom(moved);
    return true;
  }
  QN_LOG(kLogCategoryWarning, "keeping the view at %s: the gesture would move it to %s",
         camera_->VisibleWorldRect().ToString().c_str(),
         moved.VisibleWorldRect().ToString().c_str());
  return false;
}

void DefaultPanHandler::Wheel(const InputData& data) {
  const double step = std::fabs(data.auxValue) * kWheelZoomPerUnit;
  // A step whose factor would be zero, negative or infinite is no zoom.
  if (!std::isfinite(step) || step >= 1.0) {
    QN_LOG(kLogCategoryWarning, "ignoring wheel step %f", data.auxValue);
    return;
  }
  // The flag gives the direction; the sign of auxValue does not. 100 units make a step of 0.05:
  // down scales by 0.95 and up by 1 / 0.95, so equal steps cancel out.
  const double factor = data.Get(input::WheelDown) ? 1.0 - step : 1.0 / (1.0 - step);
  Camera moved;
  moved.CopyFrom(*camera_);
  moved.Scale(static_cast<float>(factor), data.worldPos);
  if (!TakeView(moved)) return;
  camera_controller_->SetCameraPosition(camera_->VisibleWorldRect());
}

}  // namespace quillora
