// A GL buffer object of vertex attributes (float, 2 or 3 components) or of
// indices (the char instance). Made and used on the GL thread only; owners drop
// it when the surface is recreated and make a new one at the next draw.
#ifndef VZD_RENDER_PHOTO_GLSL_VERTEX_BUFFER_H_
#define VZD_RENDER_PHOTO_GLSL_VERTEX_BUFFER_H_

#include <GLES2/gl2.h>
#include <stdint.h>

#include <cstddef>

namespace carmo_shared_glsl {

template <typename Component, int kCount>
class VertexBuffer {
 public:
  explicit VertexBuffer(uint32_t target) : target_(target) { glGenBuffers(1, &name_); }
  VertexBuffer(const VertexBuffer&) = delete;
  VertexBuffer& operator=(const VertexBuffer&) = delete;
  virtual ~VertexBuffer() {
    if (name_ != 0) glDeleteBuffers(1, &name_);
  }

  void Upload(const void* data, size_t bytes) {
    normalized_ = false;
    glBindBuffer(target_, name_);
    glBufferData(target_, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  }

  void Bind() const { glBindBuffer(target_, name_); }
  void Unbind() const { glBindBuffer(target_, 0); }

  uint32_t target() const { return target_; }
  uint32_t name() const { return name_; }
  bool normalized() const { return normalized_; }
  static constexpr int kComponents = kCount;

 private:
  uint32_t target_;
  uint32_t name_ = 0;
  bool normalized_ = false;
};

}  // namespace carmo_shared_glsl

#endif  // VZD_RENDER_PHOTO_GLSL_VERTEX_BUFFER_H_
