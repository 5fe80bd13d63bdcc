// Recognisers that turn input into a list of selected elements through the
// scene graph's hit queries. RectSelector selects by a dragged rectangle (or
// a tap) and shows the rectangle while it is dragged; PusherSelector selects
// the one element under a finger, or between two fingers. The owner feeds
// OnInput, reads HasSelection and GetSelection afterwards, and calls Reset
// to start over.
#ifndef ENGINE_REALTIME_GESTURES_SELECTORS_H_
#define ENGINE_REALTIME_GESTURES_SELECTORS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/camera/camera.h"
#include "engine/geometry/shape/shape.h"
#include "engine/input/input_data.h"
#include "engine/input/input_handler.h"
#include "engine/realtime/gestures/tap_detector.h"
#include "engine/rendering/drawable/drawable.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/types/element_id.h"
#include "engine/scene/types/rect.h"

namespace quillora {

class Selector : public IDrawable {
 public:
  explicit Selector(std::shared_ptr<SceneGraph> graph) : graph_(std::move(graph)) {}

  // An input-handler result: Pass, Capture or Refuse.
  virtual int32_t OnInput(const input::InputData& sample, const Camera& camera) = 0;
  virtual bool HasSelection() const = 0;
  virtual std::vector<ElementId> GetSelection() const = 0;
  virtual void Reset() = 0;

  // Which elements may be selected; empty accepts every element.
  void set_predicate(std::function<bool(const ElementId&)> predicate) {
    predicate_ = std::move(predicate);
  }

 protected:
  std::function<bool(const ElementId&)> predicate_;
  std::shared_ptr<SceneGraph> graph_;
};

class RectSelector : public Selector {
 public:
  // The rectangle is filled with `color` at 0.3 of its alpha and bordered
  // with `color` itself. With `select_on_tap`, a tap selects only the top
  // element under it; without, every element under the small tap rectangle.
  RectSelector(std::shared_ptr<GLResourceManager> resources, std::shared_ptr<SceneGraph> graph,
               glm::vec4 color, bool select_on_tap);

  void Draw(const Camera& camera, double draw_time) override;
  // Captures every sample it is given, refuses a cancel.
  int32_t OnInput(const input::InputData& sample, const Camera& camera) override;
  bool HasSelection() const override { return !selected_.empty(); }
  std::vector<ElementId> GetSelection() const override { return selected_; }
  void Reset() override;

  bool dragging() const { return dragging_; }
  const Shape& shape() const { return shape_; }

 private:
  // Replaces the selection by the elements `area` (widened to the input
  // type's hit size) touches, bottom first; or by the top one when `single`.
  void Select(input::InputType type, const rect& area, const Camera& camera, bool single);

  std::vector<ElementId> selected_;
  Shape shape_{Shape::kRectangle};
  MeshRenderer renderer_;
  glm::vec2 drag_start_{0.0f};
  bool dragging_ = false;
  TapDetector taps_;
  bool select_on_tap_;
};

class PusherSelector : public Selector {
 public:
  explicit PusherSelector(std::shared_ptr<SceneGraph> graph) : Selector(std::move(graph)) {}

  void Draw(const Camera& /*camera*/, double /*draw_time*/) override {}
  // Looks only at downs of the first two streams; captures while an element
  // is selected.
  int32_t OnInput(const input::InputData& sample, const Camera& camera) override;
  bool HasSelection() const override { return has_selection_; }
  std::vector<ElementId> GetSelection() const override;
  void Reset() override;

 private:
  bool has_selection_ = false;
  ElementId selected_id_;
  glm::vec2 first_touch_{0.0f};
};

}  // namespace quillora

#endif  // ENGINE_REALTIME_GESTURES_SELECTORS_H_
