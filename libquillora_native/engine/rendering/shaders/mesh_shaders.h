// The shaders of Mesh objects (88-byte vertices): vertex-coloured, animated,
// solid and textured erasers, vertex-textured. Each is used through its own
// Use with a camera; the bare Use reports a failed check.
#ifndef ENGINE_RENDERING_SHADERS_MESH_SHADERS_H_
#define ENGINE_RENDERING_SHADERS_MESH_SHADERS_H_

#include <memory>

#include "engine/camera/camera.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/rendering/shaders/shader.h"

namespace quillora {

// A mesh shader whose uniforms are "view", "object" and the extra ones its
// class loads.
class MeshShader : public CameraShader {
 public:
  using CameraShader::CameraShader;
  void Load(const std::shared_ptr<GLResourceManager>& resources) override;
  // "object" from the mesh, then the draw.
  virtual void Draw(const Mesh& mesh) const;
};

class VertColoredShader : public MeshShader {
 public:
  VertColoredShader();
};

class AnimatedShader : public MeshShader {
 public:
  AnimatedShader();
  void Load(const std::shared_ptr<GLResourceManager>& resources) override;
  using MeshShader::Use;
  // `time` is the seconds since the mesh's animation start.
  void Use(const Camera& camera, float time) const;
};

// Reads each vertex's position through the x32y32 program and draws in the
// background colour.
class SolidEraserShader : public MeshShader {
 public:
  SolidEraserShader();
  void Load(const std::shared_ptr<GLResourceManager>& resources) override;
  using MeshShader::Use;
  void Use(const Camera& camera) const;
};

// Shows the background image under the stroke; needs one to be held.
class TexturedEraserShader : public MeshShader {
 public:
  TexturedEraserShader();
  void Load(const std::shared_ptr<GLResourceManager>& resources) override;
  void Draw(const Mesh& mesh) const override;
};

// Draws the mesh's texture; nothing until it is loaded.
class VertTexturedShader : public MeshShader {
 public:
  VertTexturedShader();
  void Draw(const Mesh& mesh) const override;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_SHADERS_MESH_SHADERS_H_
