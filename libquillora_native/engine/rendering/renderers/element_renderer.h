// Draws one scene element by id, through a camera and an extra transform.
#ifndef ENGINE_RENDERING_RENDERERS_ELEMENT_RENDERER_H_
#define ENGINE_RENDERING_RENDERERS_ELEMENT_RENDERER_H_

#include <memory>

#include <glm/mat4x4.hpp>

#include "engine/camera/camera.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/types/element_id.h"

namespace quillora {

class ElementRenderer {
 public:
  explicit ElementRenderer(std::shared_ptr<GLResourceManager> resources);
  explicit ElementRenderer(const Services& services);

  // False when the scene cannot provide the element's mesh. Only poly ids
  // are drawable; any other kind ends the process. `transform` is applied
  // after the element's own.
  bool Draw(ElementId id, const SceneGraph& graph, const Camera& camera, FrameTimeS time,
            const glm::mat4& transform) const;

 private:
  MeshRenderer mesh_renderer_;
};

// The element's world width over the camera's visible world width, in
// [1e-7, 1].
float ElementScreenFraction(const SceneGraph& graph, const Camera& camera, ElementId id);

}  // namespace quillora

#endif  // ENGINE_RENDERING_RENDERERS_ELEMENT_RENDERER_H_
