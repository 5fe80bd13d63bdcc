/*
 * Builds a program on first demand and routes handle calls to the context. Each setter resolves
 * its location through program(), so it can trigger the build itself, but it does not make the
 * program current. GL writes uniforms to the program in use, so call Use() before setting them.
 */
#include "render/photo/glsl/shader.h"

#include <stdio.h>

namespace carmo_shared_glsl {

// The context has to outlive the shader, because the program is deleted through it.
Shader::~Shader() {
  if (program_ != 0) context_->DeleteProgram(program_);
}

// Zero doubles as "not built yet" and "build failed", so a failing source is compiled again on
// each call.
uint32_t Shader::program() {
  if (program_ == 0) program_ = context_->CreateProgram(VertexSource(), FragmentSource());
  return program_;
}

void Shader::Use() { context_->UseProgram(program()); }

int32_t ShaderUniform::Location() const {
  return shader_->context()->GetUniformLocation(shader_->program(), name_);
}

void ShaderUniform::Set1f(float x) const { shader_->context()->Uniform1f(Location(), x); }
void ShaderUniform::Set1i(int32_t x) const { shader_->context()->Uniform1i(Location(), x); }
void ShaderUniform::Set2f(float x, float y) const {
  shader_->context()->Uniform2f(Location(), x, y);
}
void ShaderUniform::Set4f(float x, float y, float z, float w) const {
  shader_->context()->Uniform4f(Location(), x, y, z, w);
}

// Bad input is refused before the location lookup, so it does not even cause a build.
bool ShaderUniform::SetMatrix4(const float* values, size_t count) const {
  if (values == nullptr || count != 16) return false;
  shader_->context()->UniformMatrix4fv(Location(), false, values);
  return true;
}

int32_t ShaderAttribute::Location() const {
  return shader_->context()->GetAttribLocation(shader_->program(), name_);
}

void ShaderAttribute::Enable(bool on) const {
  const int32_t location = Location();
  // An attribute the program lacks (-1) has no array to switch.
  if (location >= 0) shader_->context()->EnableVertexAttribArray(static_cast<uint32_t>(location), on);
}

void ShaderAttribute::Pointer(int32_t size, uint32_t type, bool normalized, int32_t stride,
                              const void* offset, bool enable) const {
  const int32_t location = Location();
  // Cast to unsigned, -1 would become a huge attribute index.
  if (location < 0) return;
  shader_->context()->VertexAttribPointer(static_cast<uint32_t>(location), size, type, normalized,
                                          stride, offset);
  if (enable) shader_->context()->EnableVertexAttribArray(static_cast<uint32_t>(location), true);
}

// A value of 0 gives an empty string, so prepending the result leaves the source unchanged.
std::string ShaderDefine::Line() const {
  if (value == 0) return std::string();
  char line[128];
  snprintf(line, sizeof(line), "#define %s %i\n", name.c_str(), value);
  return line;
}

}  // namespace carmo_shared_glsl
