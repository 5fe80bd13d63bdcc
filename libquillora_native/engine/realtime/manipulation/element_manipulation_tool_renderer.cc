/*
 * Shows a held selection apart from the scene, as a dimming overlay, two borders and an off-screen
 * image of the elements. SetSelection and Update both go through UpdateWithin, which refits the
 * borders and refreshes the image within a time budget. The image is made from the elements where
 * the scene graph still has them, and the running transform is applied to it only in Draw. Update
 * therefore has to follow each change of camera or transform before Draw can show matching borders
 * and overlay.
 */
#include "engine/realtime/manipulation/element_manipulation_tool_renderer.h"

#include <utility>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace tools {

// partition_ takes the member clock_, because the parameter has already been moved from; this
// relies on clock_ being declared before partition_.
ElementManipulationToolRenderer::ElementManipulationToolRenderer(
    std::shared_ptr<SceneGraph> graph, std::shared_ptr<FrameState> frame_state,
    std::shared_ptr<SceneGraphRenderer> scene_renderer, std::shared_ptr<WallClockInterface> clock,
    std::shared_ptr<GLResourceManager> resources)
    : graph_(std::move(graph)),
      frame_state_(std::move(frame_state)),
      scene_renderer_(std::move(scene_renderer)),
      clock_(std::move(clock)),
      shape_renderer_(resources),
      overlay_renderer_(resources),
      partition_(clock_, resources) {
  // A visible fill would cover the overlay inside the selection's bounds.
  for (Shape* shape : {&outline_, &halo_}) shape->SetFillVisible(false);
  outline_.SetBorderColor(glm::vec4(glm::vec3(kSelectionColor), 0.3f));
  halo_.SetBorderColor(kSelectionHaloColor);
}

void ElementManipulationToolRenderer::Enable(bool enabled) {
  outline_.SetVisible(enabled);
  halo_.SetVisible(enabled);
  if (enabled) {
    partition_.EnableFramerateLocks(frame_state_);
  } else {
    partition_.DisableFramerateLocks();
  }
}

void ElementManipulationToolRenderer::SetSelection(const Camera& camera,
                                                   const std::vector<ElementId>& ids,
                                                   const rect& visible_bounds) {
  if (partition_.GetSize() != camera.ScreenDim()) partition_.Resize(camera.ScreenDim());
  // The id grows by one with each call, so selecting the same elements again still gives the
  // partition data with a different id.
  partition_.SetData(PartitionData{partition_.GetPartitionId() + 1, ids});
  const Timer timer(clock_, kSelectionBudgetS);
  UpdateWithin(camera, visible_bounds, glm::mat4(1.0f), timer, frame_state_->GetFrameTime());
  if (timer.TimeRemaining() < 0) {
    QN_LOG(kLogCategoryWarning, "time expired while attempting to select elements");
  }
  outline_.SetVisible(true);
  halo_.SetVisible(true);
  // The scene without the hidden elements is complete on screen at once.
  if (!ids.empty()) scene_renderer_->SyncPoint(camera, frame_state_->GetFrameTime());
}

void ElementManipulationToolRenderer::Update(const Camera& camera, const rect& bounds,
                                             const glm::mat4& manipulation, FrameTimeS time) {
  UpdateWithin(camera, bounds, manipulation, Timer(clock_, kFrameBudgetS), time);
}

void ElementManipulationToolRenderer::UpdateWithin(const Camera& camera, const rect& bounds,
                                                   const glm::mat4& manipulation,
                                                   const Timer& timer, FrameTimeS time) {
  const rect moved = TransformRect(bounds, manipulation);
  const float w1 = camera.ConvertDistance(1, CoordType::DpDistance, CoordType::WorldDistance);
  const float w4 = camera.ConvertDistance(4, CoordType::DpDistance, CoordType::WorldDistance);
  outline_.FitToRect(moved, glm::vec2(w1), true);
  // The halo's rectangle is grown by half the difference of the border widths: (4 - 1) / 2 = 1.5
  // dp.
  halo_.FitToRect(moved.Inset(glm::vec2(-(w4 - w1) / 2)), glm::vec2(w4), true);
  // Only the part of the selection that the manipulated view shows.
  const rect local =
      bounds.Intersect(TransformRect(camera.VisibleWorldRect(), glm::inverse(manipulation)));
  // With a view of 0..64 and a move of 20 to the right, the view maps back to -20..44, so of
  // bounds 40..60 only 40..44 is redrawn. A selection moved wholly out of view leaves nothing to
  // redraw.
  if (local.IsWellOrdered() && local.Area() > 0) {
    Camera part;
    part.CopyFrom(camera);
    part.SetWorldWindow(local);
    partition_.Update(timer, part, *graph_, time);
  }
  const rect view = camera.VisibleWorldRect();
  // The optional starts empty and so differs from any view, which makes the first call build the
  // mesh.
  if (overlay_view_ != view) {
    overlay_mesh_.GenRect(view,
                          glm::vec4(glm::vec3(kOverlayColor) * kOverlayColor.a, kOverlayColor.a));
    overlay_mesh_.RefreshVBO(GL_DYNAMIC_DRAW);
    overlay_view_ = view;
  }
}

void ElementManipulationToolRenderer::Draw(const Camera& camera, const glm::mat4& manipulation,
                                           FrameTimeS time) {
  // Later draws cover earlier ones: the elements must come after the overlay or they would be
  // dimmed too.
  overlay_renderer_.Draw(camera, overlay_mesh_, time);
  halo_.Draw(shape_renderer_, camera, time);
  outline_.Draw(shape_renderer_, camera, time);
  partition_.DrawPartition(camera, *graph_, BlitFilter{0}, manipulation);
}

void ElementManipulationToolRenderer::ClearSelection() {
  // The elements shown again are drawn at once.
  if (const Camera* last = frame_state_->GetLastFrameCamera()) {
    scene_renderer_->SyncPoint(*last, frame_state_->GetFrameTime());
  }
}

}  // namespace tools
}  // namespace quillora
