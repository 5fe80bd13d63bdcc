// Moves, scales and rotates a set of chosen elements with one- and
// two-finger gestures. While it holds a selection the elements are hidden
// from the scene renderer and drawn by the tool's renderer under the running
// transform; when the last finger lifts, the transform is written to the
// scene graph in one change, which the document and the host see as an
// ordinary mutation. Owned by the edit tool (for a rectangle selection) and
// the pusher tool (for the element under the finger).
#ifndef ENGINE_REALTIME_MANIPULATION_ELEMENT_MANIPULATION_TOOL_H_
#define ENGINE_REALTIME_MANIPULATION_ELEMENT_MANIPULATION_TOOL_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/input/input_dispatch.h"
#include "engine/realtime/gestures/tap_detector.h"
#include "engine/realtime/gestures/transform_detector.h"
#include "engine/realtime/tool.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/settings/flags.h"

namespace quillora {
namespace tools {

// The colours of a selection; the rectangle selection draws with the first.
constexpr glm::vec4 kSelectionColor(0.259f, 0.522f, 0.957f, 1.0f);
constexpr glm::vec4 kSelectionHaloColor(0.631f, 0.761f, 0.980f, 1.0f);

// Visibility of the selected elements: the scene renderers skip them.
constexpr ElementVisibility kDrawnByManipulation = 2;

class ElementManipulationToolRendererInterface {
 public:
  virtual ~ElementManipulationToolRendererInterface() = default;
  virtual void Draw(const Camera& camera, const glm::mat4& manipulation, FrameTimeS time) = 0;
  // `bounds` are the selection's world bounds before the manipulation.
  virtual void Update(const Camera& camera, const rect& bounds, const glm::mat4& manipulation,
                      FrameTimeS time) = 0;
  virtual void Enable(bool enabled) = 0;
  virtual void ClearSelection() = 0;
  virtual void SetSelection(const Camera& camera, const std::vector<ElementId>& ids,
                            const rect& visible_bounds) = 0;
};

class ElementManipulationTool : public Tool, public SceneGraphListener {
 public:
  // `dispatch` may be null when the owner feeds OnInput itself.
  ElementManipulationTool(std::shared_ptr<input::InputDispatch> dispatch,
                          std::shared_ptr<SceneGraph> graph,
                          std::shared_ptr<settings::Flags> flags, bool register_for_input,
                          std::function<void()> on_cancel,
                          std::function<void(const Camera&)> on_tap,
                          std::unique_ptr<ElementManipulationToolRendererInterface> renderer);
  ~ElementManipulationTool() override;

  // A new selection; one with no visible part is cancelled at once.
  void SelectElements(const Camera& camera, const std::vector<ElementId>& ids);
  // Shows the elements in the scene again and drops the selection.
  void ClearSelection();
  // ClearSelection, then the cancel callback.
  void CancelManipulation();
  // Writes the accumulated transform into every selected element.
  void CommitMove();

  void Draw(const Camera& camera, double frame_time) override;
  void Update(const Camera& camera, double frame_time) override;
  // Either way the selection is cleared; disabling with one commits it first.
  void Enable(bool enabled) override;
  int32_t OnInput(input::InputData& data, const Camera& camera) override;

  void OnElementAdded(SceneGraph* /*graph*/, ElementId /*id*/) override {}
  void OnElementsRemoved(SceneGraph* graph, const std::vector<ElementId>& ids) override;
  void OnElementsMutated(SceneGraph* graph,
                         const std::vector<ElementMutationData>& mutations) override;

  bool manipulating() const { return manipulating_; }
  void set_require_hit_to_start(bool require) { require_hit_to_start_ = require; }
  const std::vector<ElementId>& elements() const { return elements_; }
  const glm::mat4& manipulation() const { return manipulation_; }

 private:
  void ApplyStep(const TransformStep& step);

  bool manipulating_ = false;
  bool require_hit_to_start_ = true;
  rect largest_bounds_;
  rect smallest_bounds_;
  glm::mat4 manipulation_{1.0f};
  std::vector<ElementId> elements_;
  std::vector<glm::mat4> element_transforms_;
  std::function<void()> on_cancel_;
  std::function<void(const Camera&)> on_tap_;
  std::shared_ptr<SceneGraph> graph_;
  std::shared_ptr<settings::Flags> flags_;
  TransformDetector gestures_;
  TapDetector taps_;
  std::unique_ptr<ElementManipulationToolRendererInterface> renderer_;
  Camera selection_camera_;
};

// The change of one gesture step: scale (and rotation when allowed) about
// the pivot after the translation. Scales that would take the selection's
// largest or smallest element out of float precision are dropped, leaving
// the translation; `smallest` and `largest` come back translated.
glm::mat4 ManipulationMatrix(const TransformStep& step, rect* smallest, rect* largest,
                             bool allow_rotation);

}  // namespace tools
}  // namespace quillora

#endif  // ENGINE_REALTIME_MANIPULATION_ELEMENT_MANIPULATION_TOOL_H_
