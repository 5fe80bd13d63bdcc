/*
 * Draws a scene element by fetching its mesh and world bounds from the scene graph, placing the
 * mesh with the caller's transform and handing it to the mesh renderer. The same bounds give the
 * share of the view's width that the element takes up.
 */
#include "engine/rendering/renderers/element_renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"

namespace quillora {

ElementRenderer::ElementRenderer(std::shared_ptr<GLResourceManager> resources)
    : mesh_renderer_(std::move(resources)) {}

ElementRenderer::ElementRenderer(const Services& services) : mesh_renderer_(services) {}

bool ElementRenderer::Draw(ElementId id, const SceneGraph& graph, const Camera& camera,
                           FrameTimeS time, const glm::mat4& transform) const {
  return Draw(id, graph, camera, time, transform, nullptr);
}

bool ElementRenderer::Draw(ElementId id, const SceneGraph& graph, const Camera& camera,
                           FrameTimeS time, const glm::mat4& transform,
                           float* screen_fraction) const {
  // The low two bits hold the kind and the rest the number: 21 is kind 1, number 5, and passes,
  // while 6 is kind 2 and ends here with 1 in the message.
  if ((id.value() & 3u) != 1u) {
    QN_FATAL(StringPrintf("Can't handle elements this type! (%u)", id.value() >> 2));
  }
  OptimizedMesh* mesh = nullptr;
  rect bounds;
  // On this path `screen_fraction` is left as it was.
  if (!graph.GetElement(id, camera, &mesh, &bounds) || mesh == nullptr) return false;
  // The stored mesh is drawn in place; its own matrix is put back after.
  const glm::mat4 own = mesh->object_matrix;
  // The matrix on the right acts first, so the element's own placement comes before `transform`.
  // Without the restore below, transforms would pile up from draw to draw.
  mesh->object_matrix = transform * own;
  mesh_renderer_.Draw(camera, *mesh, time);
  mesh->object_matrix = own;
  if (screen_fraction != nullptr) *screen_fraction = ScreenFractionOf(bounds, camera);
  return true;
}

// A width of 5 in a view of 50 gives 0.1. An empty view or a non-finite quotient counts as 1, and
// the lower limit keeps the result above zero even for a width of 0.
float ScreenFractionOf(const rect& world_bounds, const Camera& camera) {
  const float view = camera.VisibleWorldRect().Width();
  const float fraction = view > 0 ? world_bounds.Width() / view : 1.0f;
  return std::clamp(std::isfinite(fraction) ? fraction : 1.0f, 1e-7f, 1.0f);
}

float ElementScreenFraction(const SceneGraph& graph, const Camera& camera, ElementId id) {
  const ElementTransforms& transforms = graph.transforms();
  const rect bounds =
      graph.BoundsOf(id, transforms.Has(id) ? transforms.Get(id) : glm::mat4(1.0f));
  return ScreenFractionOf(bounds, camera);
}

}  // namespace quillora
