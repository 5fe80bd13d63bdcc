/*
 * Lets the user move, scale and rotate selected elements as a preview, and writes the result to
 * the scene graph only when the gesture ends. SelectElements records transforms and bounds and
 * hands the drawing of the elements to the renderer. OnInput feeds the gesture recogniser, whose
 * steps ApplyStep gathers in manipulation_, and CommitMove multiplies that matrix into the stored
 * transforms. elements_ and element_transforms_ run in parallel, index by index. As a listener of
 * the graph, the tool selects anew when its elements are removed or transformed.
 */
#include "engine/realtime/manipulation/element_manipulation_tool.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace tools {
namespace {

using input::InputData;

constexpr float kDegreesPerRadian = 57.295776f;
// How far around the selection a gesture may start, in hit radii.
constexpr float kStartSlop = 1.5f;

std::string MatrixText(const glm::mat4& m) {
  std::string text;
  for (int row = 0; row < 4; ++row) {
    // glm indexes a matrix by column first, so the row index comes second here to print the rows
    // as rows.
    StringAppendF(&text, "%10.4f %10.4f %10.4f %10.4f\n", m[0][row], m[1][row], m[2][row],
                  m[3][row]);
  }
  return text;
}

// Whether `r` under `m` still has an extent a camera can show within float
// precision.
bool WithinPrecision(const rect& r, const glm::mat4& m) {
  const rect t = TransformRect(r, m);
  // Written as a negated comparison so that NaN extents are rejected along with zero ones.
  if (!(t.Width() > 0) || !(t.Height() > 0)) return false;
  Camera camera;
  camera.SetWorldWindow(t);
  return camera.IsWithinZoomLimits();
}

const char* Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

// Builds the matrix for one gesture step: the translation first, then scale and rotation about the
// pivot. With pivot (10, 0), translation (5, 0), scale 2 and no rotation, the point (12, 0) moves
// to (17, 0) and ends at (24, 0). The two rects are moved by the translation in place, so the
// caller must pass copies if it still needs the old ones.
glm::mat4 ManipulationMatrix(const TransformStep& step, rect* smallest, rect* largest,
                             bool allow_rotation) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(step.pivot, 1.0f));
  if (allow_rotation) {
    // step.rotation is in radians: the factor makes degrees of it, and glm::radians turns them
    // back.
    m = glm::rotate(m, glm::radians(step.rotation * kDegreesPerRadian), glm::vec3(0, 0, 1));
  }
  m = glm::scale(m, glm::vec3(step.scale, step.scale, 1.0f));
  m = glm::translate(m, glm::vec3(-step.pivot, -1.0f));
  const glm::mat4 t = glm::translate(glm::mat4(1.0f), glm::vec3(step.translation, 0.0f));
  *smallest = TransformRect(*smallest, t);
  *largest = TransformRect(*largest, t);
  const bool largest_ok = WithinPrecision(*largest, m);
  if (!largest_ok) {
    QN_LOG(kLogCategoryManipulation, "scale violates largest precision. largest: %s, scale: \n%s",
           largest->ToString().c_str(), MatrixText(m).c_str());
  }
  const bool smallest_ok = WithinPrecision(*smallest, m);
  if (!smallest_ok) {
    QN_LOG(kLogCategoryManipulation,
           "scale violates smallest precision. smallest: %s, scale: \n%s",
           smallest->ToString().c_str(), MatrixText(m).c_str());
  }
  if (largest_ok && smallest_ok) return m * t;
  // Out of precision a step may still scale back towards it.
  const bool allow_larger = largest_ok || largest->Area() < 1.0f;
  // A selection grown too large fails the first test with an area of 1 or more, so allow_larger is
  // false. A step of 1.1 is then refused, while 0.9 still passes if the smallest element is within
  // limits.
  const bool allow_smaller = smallest_ok || smallest->Area() > 1.0f;
  const bool allow_scale =
      (allow_smaller && step.scale < 1.0f) || (allow_larger && step.scale > 1.0f);
  QN_LOG(kLogCategoryManipulation,
         "manipulation tooling fp precision exceeded. final allowScale: %s, allowSmaller: %s, "
         "allowLarger: %s, scale factor: %s",
         Bool(allow_scale), Bool(allow_smaller), Bool(allow_larger),
         StringPrintf("%.2f", step.scale).c_str());
  // A refused step keeps only its translation, so its rotation is dropped along with the scale. A
  // scale of exactly 1 satisfies neither branch above and ends here as well.
  return allow_scale ? m * t : t;
}

ElementManipulationTool::ElementManipulationTool(
    std::shared_ptr<input::InputDispatch> dispatch, std::shared_ptr<SceneGraph> graph,
    std::shared_ptr<settings::Flags> flags, bool register_for_input,
    std::function<void()> on_cancel, std::function<void(const Camera&)> on_tap,
    std::unique_ptr<ElementManipulationToolRendererInterface> renderer)
    : Tool(input::kElementManipulationToolPriority),
      on_cancel_(std::move(on_cancel)),
      on_tap_(std::move(on_tap)),
      graph_(std::move(graph)),
      flags_(std::move(flags)),
      renderer_(std::move(renderer)) {
  gestures_.set_allow_single_pointer(true);
  graph_->RegisterListener(this);
  if (register_for_input) RegisterForInput(std::move(dispatch));
}

ElementManipulationTool::~ElementManipulationTool() {
  QN_LOG(kLogCategoryManipulation, "ElementManipulationTool dtor");
  // The graph was given a bare pointer to this object, so it has to be withdrawn before the object
  // goes.
  graph_->UnregisterListener(this);
  renderer_.reset();
}

void ElementManipulationTool::SelectElements(const Camera& camera,
                                             const std::vector<ElementId>& ids) {
  elements_ = ids;
  element_transforms_.clear();
  for (const ElementId id : ids) {
    element_transforms_.push_back(graph_->GetElementMetadata(id).transform);
  }
  // The selection as a whole and its element of least area are the two extremes that
  // ManipulationMatrix tests: the first against growing too large, the second against shrinking
  // too small.
  largest_bounds_ = graph_->BoundsOf(ids);
  smallest_bounds_ = rect();
  float min_area = std::numeric_limits<float>::max();
  for (const ElementId id : ids) {
    const rect b = graph_->BoundsOf(std::vector<ElementId>{id});
    if (b.Area() < min_area) {
      smallest_bounds_ = b;
      min_area = b.Area();
    }
  }
  const rect visible = largest_bounds_.Intersect(camera.VisibleWorldRect());
  if (visible.Area() == 0) {
    QN_LOG(kLogCategoryManipulation,
           "All selected elements have been moved offscreen. Deselecting.");
    // elements_ already holds the new ids, so ClearSelection makes them visible again. That
    // matters on a reselect after a move, when they are still hidden from the previous selection.
    CancelManipulation();
    return;
  }
  // The transforms and bounds just read include whatever was committed before. Keeping the old
  // matrix would apply that move a second time.
  manipulation_ = glm::mat4(1.0f);
  // Kept for later reselects, since the graph callbacks and CommitMove are given no camera.
  selection_camera_.CopyFrom(camera);
  if (!elements_.empty()) {
    graph_->SetElementVisibility(elements_, kDrawnByManipulation);
    renderer_->SetSelection(camera, elements_, visible);
  }
}

void ElementManipulationTool::ClearSelection() {
  taps_.Reset();
  gestures_.Reset();
  manipulating_ = false;
  // Has to come before elements_ is emptied, or the elements would stay hidden.
  graph_->SetElementVisibility(elements_, kVisibleToAll);
  if (IsEnabled() && !elements_.empty()) renderer_->ClearSelection();
  elements_.clear();
  manipulation_ = glm::mat4(1.0f);
  selection_camera_.CopyFrom(Camera());
}

void ElementManipulationTool::CancelManipulation() {
  QN_LOG(kLogCategoryManipulation, "Cancelling element manipulation.");
  ClearSelection();
  if (on_cancel_) on_cancel_();
}

void ElementManipulationTool::CommitMove() {
  // Without a move there is nothing to write: writing the unchanged transforms
  // would still reach the document as an undo step that restores nothing.
  if (manipulation_ == glm::mat4(1.0f)) return;
  QN_LOG(kLogCategoryManipulation, "Committing move.");
  // Multiplied from the left, because the move is in world space and acts after the element's own
  // transform. The stored values change before the graph is told, so OnElementsMutated can compare
  // this tool's own write with the same matrices.
  for (glm::mat4& transform : element_transforms_) transform = manipulation_ * transform;
  graph_->TransformElements(elements_, element_transforms_, SourceDetails::FromEngine());
  if (IsEnabled()) {
    // A copy: SelectElements replaces the list it is given.
    const std::vector<ElementId> ids = elements_;
    Camera camera;
    camera.CopyFrom(selection_camera_);
    SelectElements(camera, ids);
  }
}

void ElementManipulationTool::Enable(bool enabled) {
  Tool::Enable(enabled);
  renderer_->Enable(enabled);
  // Tool::Enable has already run, so CommitMove finds the tool disabled and does not select again.
  // It must precede ClearSelection, which resets the matrix and would lose the move.
  if (!enabled && !elements_.empty()) CommitMove();
  ClearSelection();
}

void ElementManipulationTool::Draw(const Camera& camera, double frame_time) {
  if (IsEnabled()) renderer_->Draw(camera, manipulation_, frame_time);
}

void ElementManipulationTool::Update(const Camera& camera, double frame_time) {
  if (IsEnabled()) renderer_->Update(camera, largest_bounds_, manipulation_, frame_time);
}

int32_t ElementManipulationTool::OnInput(InputData& data, const Camera& camera) {
  const TapRecord tap = taps_.Update(data);
  // Cancels without a commit, so the elements go back to where the graph has them.
  if (data.Get(input::Right)) {
    CancelManipulation();
    return input::Refuse;
  }
  if (tap.state == TapState::Tap && tap.down.Get(input::Primary)) {
    // Called before the cancel, while the selection is still in place.
    if (on_tap_) on_tap_(camera);
    CancelManipulation();
    return input::Refuse;
  }
  if (!manipulating_ && data.Get(input::InContact)) {
    if (require_hit_to_start_) {
      const float r = camera.ConvertDistance(
          HitTestRadiusCm(static_cast<int32_t>(data.type)) * kStartSlop,
          CoordType::CentimeterDistance, CoordType::WorldDistance);
      // A negative inset enlarges the rect. With a hit radius of 0.4 cm, for instance, a gesture
      // may start up to 0.6 cm outside the selection. A start further out deselects and leaves the
      // input to others.
      const rect target = TransformRect(largest_bounds_, manipulation_).Inset(glm::vec2(-r));
      if (!target.Contains(data.worldPos)) {
        CancelManipulation();
        return input::Refuse;
      }
    }
    manipulating_ = true;
    gestures_.Reset();
  }
  // The gesture ends when the last pointer lifts, so raising one of two fingers does not commit
  // yet.
  if (data.activeCount == 0) {
    if (manipulating_) CommitMove();
    manipulating_ = false;
  }
  if (!manipulating_) return input::Capture;
  gestures_.OnInput(data, camera);
  TransformStep step;
  if (gestures_.GetTransform(&step)) ApplyStep(step);
  return input::Capture;
}

void ElementManipulationTool::ApplyStep(const TransformStep& step) {
  // Local copies at their current previewed place: ManipulationMatrix shifts them, while the
  // members stay as they were at selection time.
  rect smallest = TransformRect(smallest_bounds_, manipulation_);
  rect largest = TransformRect(largest_bounds_, manipulation_);
  const bool allow_rotation = flags_->GetFlag(settings::Flag::RotationEnabled);
  manipulation_ = ManipulationMatrix(step, &smallest, &largest, allow_rotation) * manipulation_;
}

void ElementManipulationTool::OnElementsRemoved(SceneGraph* /*graph*/,
                                                const std::vector<ElementId>& ids) {
  if (elements_.empty()) return;
  std::vector<ElementId> remaining;
  for (const ElementId id : elements_) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) remaining.push_back(id);
  }
  // An equal count means that none of the removed elements was selected.
  if (remaining.size() == elements_.size()) return;
  QN_LOG(kLogCategoryManipulation, "Element removed from manipulation tool.");
  if (remaining.empty()) {
    CancelManipulation();
    return;
  }
  Camera camera;
  camera.CopyFrom(selection_camera_);
  // Selecting anew sets manipulation_ back to the identity, so a preview not yet committed is
  // dropped for the remaining elements.
  SelectElements(camera, remaining);
}

void ElementManipulationTool::OnElementsMutated(
    SceneGraph* /*graph*/, const std::vector<ElementMutationData>& mutations) {
  if (elements_.empty()) return;
  QN_EXPECT(elements_.size() == element_transforms_.size());
  bool stale = false;
  for (const ElementMutationData& m : mutations) {
    const auto it = std::find(elements_.begin(), elements_.end(), m.after.id);
    if (it == elements_.end()) continue;
    const size_t at = static_cast<size_t>(it - elements_.begin());
    // Only a transform that differs from the stored one counts. A mutation that leaves the
    // transform alone does not disturb the selection or a gesture in progress.
    if (at < element_transforms_.size() && m.after.transform != element_transforms_[at]) {
      stale = true;
    }
  }
  if (!stale) return;
  const std::vector<ElementId> ids = elements_;
  // Copied because SelectElements writes to selection_camera_ while reading the camera it was
  // given.
  Camera camera;
  camera.CopyFrom(selection_camera_);
  SelectElements(camera, ids);
}

}  // namespace tools
}  // namespace quillora
