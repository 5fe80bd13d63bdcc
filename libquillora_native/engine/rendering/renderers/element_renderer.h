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
  // The same, and when drawn `screen_fraction` gets ElementScreenFraction
  // (graph, camera, id), found with the same lookups as the mesh.
  bool Draw(ElementId id, const SceneGraph& graph, const Camera& camera, FrameTimeS time,
            const glm::mat4& transform, float* screen_fraction) const;

  // Draws of one renderer while a Run lives share the program and the
  // uniforms that do not change (MeshRenderer::BeginRun); nothing else may
  // draw meanwhile.
  class Run {
   public:
    explicit Run(const ElementRenderer& renderer) : renderer_(renderer) {
      renderer_.mesh_renderer_.BeginRun();
    }
    ~Run() { renderer_.mesh_renderer_.EndRun(); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

   private:
    const ElementRenderer& renderer_;
  };

 private:
  MeshRenderer mesh_renderer_;
};

// The element's world width over the camera's visible world width, in
// [1e-7, 1].
float ElementScreenFraction(const SceneGraph& graph, const Camera& camera, ElementId id);
// The same from the element's world bounds.
float ScreenFractionOf(const rect& world_bounds, const Camera& camera);

}  // namespace quillora

#endif  // ENGINE_RENDERING_RENDERERS_ELEMENT_RENDERER_H_
