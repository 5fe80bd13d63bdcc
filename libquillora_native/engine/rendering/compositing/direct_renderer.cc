/*
 * Queries the graph for elements in the camera's region on each Draw and renders them at once,
 * then the graph's drawables.
 */
#include "engine/rendering/compositing/direct_renderer.h"

#include "engine/scene/graph/spatial_query.h"

namespace quillora {

DirectRenderer::DirectRenderer(const SceneRendererDeps& deps)
    : graph_(deps.graph), frame_state_(deps.frame_state), element_renderer_(deps.resources) {
  graph_->RegisterListener(this);
}

DirectRenderer::~DirectRenderer() { graph_->UnregisterListener(this); }

void DirectRenderer::Draw(const Camera& camera, double draw_time) {
  SpatialQuery query = VisibleRegionQuery(camera);
  // An element whose visibility is set to 1 does not match this and is left out.
  query.visibility_filter = 3;
  visible_ = graph_->ElementsIntersecting(query);
  {
    const ElementRenderer::Run run(element_renderer_);
    for (const ElementId id : visible_) {
      element_renderer_.Draw(id, *graph_, camera, draw_time, glm::mat4(1.0f));
    }
  }
  // Comes after the element run has ended, so drawables land on top.
  for (const auto& drawable : graph_->Drawables()) drawable->Draw(camera, draw_time);
}

}  // namespace quillora
