// The services around the camera, as the engine makes them, with a real
// input dispatch and an animation controller stepped by hand: a 1000 x 1000
// pixel screen showing world (0, 0)-(1000, 1000), and a page of that size.
#ifndef ENGINE_CAMERA_CONTROLLER_TESTING_VIEW_FIXTURE_H_
#define ENGINE_CAMERA_CONTROLLER_TESTING_VIEW_FIXTURE_H_

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/camera_controller/camera_controller.h"
#include "engine/camera_controller/pan_handler.h"
#include "engine/input/input_dispatch.h"
#include "engine/public/mock_listeners.h"
#include "engine/settings/flags.h"

namespace quillora {
namespace testing {

class ViewTest : public ::testing::Test {
 protected:

  void SetUp() override {
    camera_->SetWorldWindow(rect::FromCorners({0, 0}, {1000, 1000}));
    page_->SetBounds(rect::FromCorners({0, 0}, {1000, 1000}), SourceDetails::FromEngine());
    flags_->SetFlag(settings::Flag::PanZoomEnabled, true);
  }

  // A sample at screen point `p`, `dt` after the previous one.
  void Send(uint32_t id, uint32_t flags, glm::vec2 p, double dt = 0.02,
            input::InputType type = input::kTouchInputType, double aux = 0) {
    input::InputData d;
    d.type = type;
    d.id = id;
    d.flags = flags;
    d.screenPos = p;
    d.worldPos = camera_->ConvertPosition(p, CoordType::ScreenPosition, CoordType::WorldPosition);
    d.cmPos = p * (2.54f / camera_->ppi());
    time_ += dt;
    d.time = time_;
    d.auxValue = aux;
    dispatch_->Dispatch(*camera_, d);
  }
  // Two fingers about the screen centre moving from `from` to `to` pixels
  // apart in ten steps; lifted at the end when `lift`.
  void Pinch(float from, float to, bool lift = true) {
    const glm::vec2 c(500, 500);
    Send(1, input::TDown | input::InContact, c - glm::vec2(from / 2, 0));
    Send(2, input::TDown | input::InContact, c + glm::vec2(from / 2, 0));
    for (int i = 1; i <= 10; ++i) {
      const float half = (from + (to - from) * i / 10) / 2;
      Send(1, input::InContact, c - glm::vec2(half, 0));
      Send(2, input::InContact, c + glm::vec2(half, 0));
    }
    if (!lift) return;
    Send(1, input::TUp, c - glm::vec2(to / 2, 0));
    Send(2, input::TUp, c + glm::vec2(to / 2, 0));
  }
  // One frame of the animations at `time`.
  void Frame(double time) {
    frame_state_->FrameStart(time);
    animations_->Update();
  }

  std::shared_ptr<GLHost> host_ = std::make_shared<GLHost>();
  std::shared_ptr<::testing::NiceMock<MockPlatform>> platform_ =
      std::make_shared<::testing::NiceMock<MockPlatform>>();
  std::shared_ptr<settings::Flags> flags_ = std::make_shared<settings::Flags>(host_);
  std::shared_ptr<input::InputDispatch> dispatch_ =
      std::make_shared<input::InputDispatch>(flags_);
  std::shared_ptr<Camera> camera_ = std::make_shared<Camera>();
  std::shared_ptr<PageBounds> page_ =
      std::make_shared<PageBounds>(std::make_shared<PagePropertiesNotifier>(host_));
  std::shared_ptr<FrameState> frame_state_ = std::make_shared<FrameState>(platform_, host_);
  std::shared_ptr<AnimationController> animations_ =
      std::make_shared<AnimationController>(frame_state_);
  std::shared_ptr<DefaultCameraController> controller_ = std::make_shared<DefaultCameraController>(
      camera_, page_, frame_state_, dispatch_, animations_);
  double time_ = 1.0;
};

// Each corner within `tolerance`.
MATCHER_P2(RectNear, expected, tolerance, "") {
  return std::abs(arg.Left() - expected.Left()) <= tolerance &&
         std::abs(arg.Right() - expected.Right()) <= tolerance &&
         std::abs(arg.Top() - expected.Top()) <= tolerance &&
         std::abs(arg.Bottom() - expected.Bottom()) <= tolerance;
}

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_CAMERA_CONTROLLER_TESTING_VIEW_FIXTURE_H_
