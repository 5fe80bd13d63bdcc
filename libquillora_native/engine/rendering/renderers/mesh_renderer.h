// The one drawer of meshes: picks the shader from what the mesh is and
// brackets the draw with the shader's Use and Remove. Each drawing component
// owns one; all share the GL programs through the resource manager.
#ifndef ENGINE_RENDERING_RENDERERS_MESH_RENDERER_H_
#define ENGINE_RENDERING_RENDERERS_MESH_RENDERER_H_

#include <memory>

#include <glm/vec4.hpp>

#include "engine/camera/camera.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/shaders/mesh_shaders.h"
#include "engine/rendering/shaders/packed_shaders.h"
#include "engine/service/service.h"

namespace quillora {

using FrameTimeS = double;

class MeshRenderer {
 public:
  // Loads the shaders; needs the GL context.
  explicit MeshRenderer(std::shared_ptr<GLResourceManager> resources);
  explicit MeshRenderer(const Services& services);

  // Eraser (the background image when one is held, else its colour), then
  // textured, then animated, then vertex-coloured.
  void Draw(const Camera& camera, const Mesh& mesh, FrameTimeS time) const;
  // Through PackedVertShader; the time is not used.
  void Draw(const Camera& camera, const OptimizedMesh& mesh, FrameTimeS time) const;

  // Packed meshes drawn between BeginRun and EndRun keep the program bound
  // and set only the uniforms that change from one to the next, as long as
  // nothing else touches GL in between; the pixels are those of separate
  // draws. A Mesh drawn within the run ends what the run holds first.
  void BeginRun() const;
  void EndRun() const;

  // Debug switches and colours, reset by the line tool at each line; no draw
  // reads them.
  bool debug_triangles = false;
  bool debug_outline = false;
  glm::vec4 debug_color{0.0f, 1.0f, 1.0f, 0.6f};
  glm::vec4 debug_outline_color{1.0f, 0.0f, 1.0f, 0.6f};

 private:
  std::shared_ptr<GLResourceManager> gl_resources_;
  VertColoredShader vert_colored_;
  AnimatedShader animated_;
  SolidEraserShader solid_eraser_;
  TexturedEraserShader textured_eraser_;
  VertTexturedShader vert_textured_;
  PackedVertShader packed_;
  mutable bool in_run_ = false;
  mutable PackedVertShader::Run run_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_RENDERERS_MESH_RENDERER_H_
