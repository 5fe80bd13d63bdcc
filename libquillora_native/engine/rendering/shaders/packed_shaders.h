// The shaders of packed stroke meshes, one per vertex format, and
// PackedVertShader, which picks among them by the mesh's format and type.
#ifndef ENGINE_RENDERING_SHADERS_PACKED_SHADERS_H_
#define ENGINE_RENDERING_SHADERS_PACKED_SHADERS_H_

#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/camera/camera.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/rendering/shaders/shader.h"

namespace quillora {

class PackedShaderX12Y12 : public Shader {
 public:
  PackedShaderX12Y12();
  void Load(const std::shared_ptr<GLResourceManager>& resources) override;
};

// Samples the background image under an eraser stroke.
class PackedShaderX12Y12Textured : public Shader {
 public:
  PackedShaderX12Y12Textured();
  void Load(const std::shared_ptr<GLResourceManager>& resources) override;
};

class PackedShaderX32Y32 : public Shader {
 public:
  PackedShaderX32Y32();
  void Load(const std::shared_ptr<GLResourceManager>& resources) override;
};

class PackedShaderX11A7R6Y11G7B6 : public Shader {
 public:
  PackedShaderX11A7R6Y11G7B6();
  void Load(const std::shared_ptr<GLResourceManager>& resources) override;
};

class PackedShaderUncompressed : public Shader {
 public:
  PackedShaderUncompressed();
  void Load(const std::shared_ptr<GLResourceManager>& resources) override;
};

class PackedVertShader {
 public:
  // What a run of draws has already given GL: the program in use (its
  // attributes enabled) and the uniforms set on it since it was chosen.
  struct Run {
    const Shader* shader = nullptr;
    bool view_set = false;
    glm::mat4 view{1.0f};
    bool color_set = false;
    glm::vec4 color{0.0f};
  };

  PackedVertShader() = default;
  void Load(const std::shared_ptr<GLResourceManager>& resources);

  const Shader& GetShader(const OptimizedMesh& mesh) const;
  // An eraser stroke over a background image whose texture is loaded.
  bool UsesBackgroundTexture(const OptimizedMesh& mesh) const;
  void Use(const Camera& camera, const OptimizedMesh& mesh) const;
  // The colour (the mesh's colour times the multiplier plus the offset,
  // clamped; the background colour for erasers), the matrix, the texture,
  // then the draw. Nothing while a texture is not loaded.
  void Draw(const OptimizedMesh& mesh) const;
  void Remove(const OptimizedMesh& mesh) const;
  // Use and Draw within a run: the program is changed, and "view" and
  // "sourcecolor" are set, only when they differ from what the run holds;
  // the mesh's buffers stay bound. GL sees the same state at each draw as
  // with Use, Draw and Remove.
  void Draw(const Camera& camera, const OptimizedMesh& mesh, Run* run) const;
  // Unbinds the buffers and removes the run's program; the run starts empty.
  void EndRun(Run* run) const;

 private:
  // "objToUV" and the background texture, for erasers that show it.
  void SetBackground(const Shader& s, const OptimizedMesh& mesh) const;
  void DrawWith(const Shader& s, const OptimizedMesh& mesh, Run* run) const;

  std::shared_ptr<GLResourceManager> gl_resources_;
  PackedShaderX12Y12 x12y12_;
  PackedShaderX12Y12Textured x12y12_textured_;
  PackedShaderX32Y32 x32y32_;
  PackedShaderX11A7R6Y11G7B6 x11a7r6y11g7b6_;
  PackedShaderUncompressed uncompressed_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_SHADERS_PACKED_SHADERS_H_
