// Lets the user drag the page bounds over the page or the background image:
// corner and edge grips move single edges, a touch inside moves the whole
// rectangle, and a thirds grid fades in while a drag is held. While the tool
// is on, the page is shown as the whole croppable area; the crop only takes
// effect through Commit, on the host's command.
#ifndef ENGINE_REALTIME_EDIT_CROP_TOOL_H_
#define ENGINE_REALTIME_EDIT_CROP_TOOL_H_

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/camera_controller/camera_controller.h"
#include "engine/geometry/shape/shape.h"
#include "engine/input/input_dispatch.h"
#include "engine/realtime/controller/tool_controller.h"
#include "engine/realtime/tool.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/util/animation/animated_value.h"

namespace quillora {
namespace tools {

// Bits of the edges a drag moves; a corner is its two edges, none moves the
// whole rectangle.
enum CropEdge : int32_t { Top = 1, Left = 2, Bottom = 4, Right = 8 };

struct CropDrag {
  int32_t edges = 0;
  glm::vec2 start{0.0f};  // world point of the touch that began the drag
  rect limits;            // where the dragged edges may go, world
  rect start_rect;        // the crop rectangle when the drag began
};

class CropTool : public Tool, public CropCommitTarget {
 public:
  // Grip reach in centimetres: fingers (input type 2) and everything else.
  static constexpr float kFingerToleranceCm = 0.4f;
  static constexpr float kToleranceCm = 0.3f;
  // An edge stays this many screen pixels from the opposite one.
  static constexpr float kMinSizePx = 40.0f;
  static constexpr float kGridAlpha = 0.6f;
  static constexpr double kGridFadeS = 0.25;
  static constexpr double kViewAnimationS = 0.5;

  CropTool(std::shared_ptr<input::InputDispatch> dispatch,
           std::shared_ptr<CameraController> camera_controller,
           std::shared_ptr<const Camera> camera, std::shared_ptr<PageBounds> page,
           std::shared_ptr<GLResourceManager> resources,
           std::shared_ptr<AnimationController> animations);

  void Draw(const Camera& /*camera*/, double /*frame_time*/) override {}
  void DrawOverlay(const Camera& camera, double frame_time) override;
  // Leaves a drag in progress as it is.
  void Enable(bool enabled) override;
  int32_t OnInput(input::InputData& data, const Camera& camera) override;
  // The crop rectangle becomes the page bounds.
  void Commit() override;

  const rect& crop_rect() const { return crop_rect_; }
  const rect& outer_bounds() const { return outer_bounds_; }
  const CropDrag* drag() const { return drag_.get(); }
  float grid_alpha() const { return grid_alpha_.value(); }

 private:
  void StartDrag(const input::InputData& data, const Camera& camera);
  void UpdateDrag(const input::InputData& data);
  void FadeGridTo(float alpha);

  std::shared_ptr<CameraController> camera_controller_;
  std::shared_ptr<const Camera> camera_;
  std::shared_ptr<PageBounds> page_;
  std::shared_ptr<GLResourceManager> resources_;
  MeshRenderer renderer_;
  AnimatedValue<float> grid_alpha_;
  Shape handles_{Shape::kRectangle};
  Shape frame_{Shape::kRectangle};
  Shape shade_{Shape::kRectangle};
  rect outer_bounds_;
  rect crop_rect_;
  std::unique_ptr<CropDrag> drag_;
};

}  // namespace tools
}  // namespace quillora

#endif  // ENGINE_REALTIME_EDIT_CROP_TOOL_H_
