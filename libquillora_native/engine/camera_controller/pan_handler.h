// Moves and zooms the camera with two fingers, with one finger when that is
// allowed, with the right mouse button and with the mouse wheel. Higher
// handlers (manipulation, pusher, stylus eraser, crop) see each stream
// before it; the ordinary tools see a stream only while it passes, and lose
// it through a cancel when it captures.
#ifndef ENGINE_CAMERA_CONTROLLER_PAN_HANDLER_H_
#define ENGINE_CAMERA_CONTROLLER_PAN_HANDLER_H_

#include <cstdint>
#include <memory>

#include "engine/camera/camera.h"
#include "engine/camera_controller/camera_controller.h"
#include "engine/input/input_dispatch.h"
#include "engine/input/input_handler.h"
#include "engine/realtime/gestures/transform_detector.h"
#include "engine/scene/types/rect.h"
#include "engine/service/service_definition.h"
#include "engine/settings/flags.h"

namespace quillora {

class PanHandler {
 public:
  virtual ~PanHandler() = default;
  virtual void SetOneFingerPanEnabled(bool enabled) = 0;
  virtual int32_t OnInput(input::InputData& data, const Camera& camera) = 0;
};

class DefaultPanHandler : public PanHandler, public input::InputHandler {
 public:
  // Zoom per wheel unit.
  static constexpr double kWheelZoomPerUnit = 0.0005;

  DefaultPanHandler(std::shared_ptr<input::InputDispatch> dispatch, std::shared_ptr<Camera> camera,
                    std::shared_ptr<settings::Flags> flags,
                    std::shared_ptr<CameraController> camera_controller);

  void SetOneFingerPanEnabled(bool enabled) override;
  // Works on the camera service; `camera` (the dispatch's) is not used.
  int32_t OnInput(input::InputData& data, const Camera& camera) override;

  bool one_finger_pan() const { return one_finger_pan_; }

 private:
  // Scales about the pointer and lets the camera controller clamp the view.
  void Wheel(const input::InputData& data);
  // Makes `moved` the camera's view unless that would leave the view unusable
  // (non-finite, degenerate, beyond float precision); then the camera stays
  // as it is, with one log line.
  bool TakeView(const Camera& moved);

  bool one_finger_pan_ = false;
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<CameraController> camera_controller_;
  TransformDetector detector_;
  rect saved_window_;
  std::shared_ptr<settings::Flags> flags_;
};

// The pan handler service.
using PanHandlerServiceDefinition =
    InterfaceServiceDefinition<PanHandler, DefaultPanHandler, input::InputDispatch, Camera,
                               settings::Flags, CameraController>;

}  // namespace quillora

#endif  // ENGINE_CAMERA_CONTROLLER_PAN_HANDLER_H_
