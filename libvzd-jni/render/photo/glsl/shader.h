// A GL program built lazily through a Context, with handles that look up their
// uniform or attribute location by name at every use. A program that fails to
// build stays 0 and is tried again at the next use.
#ifndef VZD_RENDER_PHOTO_GLSL_SHADER_H_
#define VZD_RENDER_PHOTO_GLSL_SHADER_H_

#include <stdint.h>

#include <cstddef>
#include <string>

#include "render/photo/glsl/context.h"

namespace carmo_shared_glsl {

class Shader {
 public:
  explicit Shader(Context* context) : context_(context) {}
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  virtual ~Shader();

  virtual const std::string& VertexSource() const = 0;
  virtual const std::string& FragmentSource() const = 0;

  // Builds when needed and makes the program current (0 when it fails).
  void Use();
  // Builds when needed.
  uint32_t program();
  Context* context() const { return context_; }

 private:
  Context* context_;
  uint32_t program_ = 0;
};

class ShaderUniform {
 public:
  ShaderUniform(Shader* shader, std::string name) : shader_(shader), name_(std::move(name)) {}
  void Set1f(float x) const;
  void Set1i(int32_t x) const;
  void Set2f(float x, float y) const;
  void Set4f(float x, float y, float z, float w) const;
  // A column-major 4x4 matrix: exactly 16 values, else nothing is set.
  bool SetMatrix4(const float* values, size_t count) const;
  const std::string& name() const { return name_; }

 private:
  int32_t Location() const;
  Shader* shader_;
  std::string name_;
};

class ShaderAttribute {
 public:
  ShaderAttribute(Shader* shader, std::string name) : shader_(shader), name_(std::move(name)) {}
  void Enable(bool on) const;
  void Pointer(int32_t size, uint32_t type, bool normalized, int32_t stride, const void* offset,
               bool enable = false) const;
  const std::string& name() const { return name_; }

 private:
  int32_t Location() const;
  Shader* shader_;
  std::string name_;
};

// "#define <name> <value>\n" when the value is not 0, else nothing.
struct ShaderDefine {
  std::string name;
  int32_t value = 0;
  std::string Line() const;
};

}  // namespace carmo_shared_glsl

#endif  // VZD_RENDER_PHOTO_GLSL_SHADER_H_
