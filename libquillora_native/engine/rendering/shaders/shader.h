// A GL program of the engine: a named vertex and fragment file, the
// interleaved attribute layout of one vertex buffer and the uniform locations
// it uses. The programs themselves belong to the shader manager.
#ifndef ENGINE_RENDERING_SHADERS_SHADER_H_
#define ENGINE_RENDERING_SHADERS_SHADER_H_

#include <GLES2/gl2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/camera/camera.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/rendering/baseGL/texture.h"

namespace quillora {

class GLResourceManager;

class ShaderAttribute {
 public:
  ShaderAttribute(std::string name, size_t size_in_bytes, GLint offset_in_bytes);

  const std::string& name() const { return name_; }
  GLint components() const {
    return size_of_type_ == 0 ? 0 : static_cast<GLint>(size_in_bytes_ / size_of_type_);
  }
  GLint offset_in_bytes() const { return offset_in_bytes_; }
  GLenum type() const { return type_; }
  bool normalized() const { return normalized_; }
  GLint location() const { return location_; }
  void set_location(GLint location) { location_ = location; }

 private:
  std::string name_;
  size_t size_in_bytes_;
  GLenum type_ = GL_FLOAT;
  size_t size_of_type_ = 4;
  GLint offset_in_bytes_;
  bool normalized_ = false;
  GLint location_ = -1;
};

class InterleavedAttributeSet {
 public:
  // Over whole 88-byte vertices.
  static InterleavedAttributeSet ForVertex();
  // Packed: each attribute follows the last, the stride is their sum.
  static InterleavedAttributeSet Packed();

  // Vertex sets: the attribute at `offset` within the vertex.
  void AddAttribute(const std::string& name, size_t size_in_bytes, GLint offset_in_bytes);
  // Packed sets: the attribute at the current stride.
  void AddPackedAttribute(const std::string& name, size_t size_in_bytes);

  void LoadAttributes(GLuint program);
  void Enable() const;
  void Disable() const;
  // Attribute pointers from `base` (0 when drawing from a buffer).
  void SetPointers(uintptr_t base) const;

  size_t stride() const { return stride_; }
  const std::vector<ShaderAttribute>& attributes() const { return attributes_; }

 private:
  explicit InterleavedAttributeSet(size_t stride) : stride_(stride) {}

  size_t stride_;
  std::vector<ShaderAttribute> attributes_;
};

class Shader {
 public:
  Shader(std::string vertex_file, std::string fragment_file, InterleavedAttributeSet attributes);
  virtual ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Gets the shared program of the file pair and the attribute locations.
  virtual void Load(const std::shared_ptr<GLResourceManager>& resources);
  virtual void Use() const;
  virtual void Remove() const;

  void LoadUniform(const GLchar* name);
  // The location loaded for `name`; -1 (ignored by GL) after a failed check
  // when it was never loaded.
  GLint GetUniform(const GLchar* name) const;
  bool HasUniform(const GLchar* name) const { return uniforms_.count(name) != 0; }
  // Sets the loaded mat4 uniform `name` of the program in use.
  void SetMatrix(const GLchar* name, const glm::mat4& m) const;

  GLuint program() const { return program_; }
  const InterleavedAttributeSet& attribute_set() const { return attributes_; }

 protected:
  std::shared_ptr<GLResourceManager> gl_resources_;

 private:
  GLuint program_ = kBadGLHandle;
  InterleavedAttributeSet attributes_;
  std::string vertex_file_;
  std::string fragment_file_;
  std::map<std::string, GLint, std::less<>> uniforms_;  // found by name without a copy
};

// A shader drawn with a camera: loads "view", and its bare Use only reports
// a failed check "false".
class CameraShader : public Shader {
 public:
  using Shader::Shader;
  void Load(const std::shared_ptr<GLResourceManager>& resources) override;
  void Use() const override;
  // Base Use, then "view" = the camera's view matrix.
  void Use(const Camera& camera) const;
};

// The one indexed draw every mesh shader ends with: nothing without a VBO or
// with an empty index buffer. `unbind` false leaves the mesh's buffers bound
// for a caller that binds the next mesh's at once.
void DrawMesh(const Mesh& mesh, const InterleavedAttributeSet& attributes);
void DrawMesh(const OptimizedMesh& mesh, const InterleavedAttributeSet& attributes,
              bool unbind = true);

}  // namespace quillora

#endif  // ENGINE_RENDERING_SHADERS_SHADER_H_
