// The GL programs interface as the photo and icon renderers use it: uniforms,
// attributes, programs and the viewport behind virtual operations, and the
// driver's extension list. GlContext makes one GL call per operation.
#ifndef VZD_RENDER_PHOTO_GLSL_CONTEXT_H_
#define VZD_RENDER_PHOTO_GLSL_CONTEXT_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace carmo_shared_glsl {

// Signatures use fixed-width integers instead of GL types, so users of this interface need no GL
// header and another implementation can stand in for the driver.
class Context {
 public:
  virtual ~Context() = default;
  // Uniform calls act on the program made current by UseProgram, so that call comes first. GL
  // silently ignores a location of -1.
  virtual void Uniform1f(int32_t location, float x) = 0;
  virtual void Uniform1i(int32_t location, int32_t x) = 0;
  virtual void Uniform2f(int32_t location, float x, float y) = 0;
  virtual void Uniform2i(int32_t location, int32_t x, int32_t y) = 0;
  virtual void Uniform3f(int32_t location, float x, float y, float z) = 0;
  virtual void Uniform3i(int32_t location, int32_t x, int32_t y, int32_t z) = 0;
  virtual void Uniform4f(int32_t location, float x, float y, float z, float w) = 0;
  virtual void Uniform4i(int32_t location, int32_t x, int32_t y, int32_t z, int32_t w) = 0;
  // One matrix each.
  virtual void UniformMatrix2fv(int32_t location, bool transpose, const float* values) = 0;
  // Reads 9 floats, column by column. OpenGL ES 2.0 accepts only false for `transpose`.
  virtual void UniformMatrix3fv(int32_t location, bool transpose, const float* values) = 0;
  // Reads 16 floats under the same rules.
  virtual void UniformMatrix4fv(int32_t location, bool transpose, const float* values) = 0;
  // With a buffer bound to GL_ARRAY_BUFFER, `pointer` is a byte offset into it; otherwise it is
  // client memory that must stay valid until the draw call. A stride of 0 means tightly packed
  // values.
  virtual void VertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized,
                                   int32_t stride, const void* pointer) = 0;
  // Covers both directions: false disables the array.
  virtual void EnableVertexAttribArray(uint32_t index, bool enable) = 0;
  // The linked program, 0 when a shader does not compile or the program does
  // not link.
  virtual uint32_t CreateProgram(const std::string& vertex_source,
                                 const std::string& fragment_source) = 0;
  virtual void UseProgram(uint32_t program) = 0;
  // GL ignores 0, so the result of a failed CreateProgram may be passed. A program still in use is
  // deleted once it is no longer current.
  virtual void DeleteProgram(uint32_t program) = 0;
  // Gives -1 when the program has no active uniform of that name, which includes one the shader
  // compiler removed as unused.
  virtual int32_t GetUniformLocation(uint32_t program, const std::string& name) = 0;
  // Also -1 for an unknown name; test it before use as an unsigned attribute index.
  virtual int32_t GetAttribLocation(uint32_t program, const std::string& name) = 0;
  // x and y are the lower left corner in window pixels.
  virtual void Viewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual bool HasExtension(const std::string& name) const = 0;
};

// GL works on the context current on the calling thread, so one must be current during
// construction and every later operation except HasExtension and extensions().
class GlContext : public Context {
 public:
  // Reads the current context's extension list.
  GlContext();

  void Uniform1f(int32_t location, float x) override;
  void Uniform1i(int32_t location, int32_t x) override;
  void Uniform2f(int32_t location, float x, float y) override;
  void Uniform2i(int32_t location, int32_t x, int32_t y) override;
  void Uniform3f(int32_t location, float x, float y, float z) override;
  void Uniform3i(int32_t location, int32_t x, int32_t y, int32_t z) override;
  void Uniform4f(int32_t location, float x, float y, float z, float w) override;
  void Uniform4i(int32_t location, int32_t x, int32_t y, int32_t z, int32_t w) override;
  void UniformMatrix2fv(int32_t location, bool transpose, const float* values) override;
  void UniformMatrix3fv(int32_t location, bool transpose, const float* values) override;
  void UniformMatrix4fv(int32_t location, bool transpose, const float* values) override;
  void VertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized,
                           int32_t stride, const void* pointer) override;
  void EnableVertexAttribArray(uint32_t index, bool enable) override;
  uint32_t CreateProgram(const std::string& vertex_source,
                         const std::string& fragment_source) override;
  void UseProgram(uint32_t program) override;
  void DeleteProgram(uint32_t program) override;
  int32_t GetUniformLocation(uint32_t program, const std::string& name) override;
  int32_t GetAttribLocation(uint32_t program, const std::string& name) override;
  void Viewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool HasExtension(const std::string& name) const override;

  // The reference is valid as long as this object lives.
  const std::vector<std::string>& extensions() const { return extensions_; }

 private:
  // Filled once by the constructor and not refreshed afterwards, so lookups need no GL call.
  std::vector<std::string> extensions_;
};

// The non-empty names between single spaces of a driver's extension string.
std::vector<std::string> SplitExtensions(const char* text);

}  // namespace carmo_shared_glsl

#endif  // VZD_RENDER_PHOTO_GLSL_CONTEXT_H_
