// A 2D texture of unsigned bytes, linear filtering, clamped at the edges.
#ifndef VZD_RENDER_PHOTO_GLSL_TEXTURE_H_
#define VZD_RENDER_PHOTO_GLSL_TEXTURE_H_

#include <stdint.h>

#include <cstddef>

namespace carmo_shared_glsl {

class Texture {
 public:
  // `format` is the internal format and the format.
  Texture(uint32_t width, uint32_t height, uint32_t format);
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  virtual ~Texture();

  // Does nothing without pixels or without a name.
  virtual void Upload(const void* pixels);
  void Bind() const;
  void Unbind() const;

  uint32_t name() const { return name_; }
  uint32_t format() const { return format_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }

 private:
  uint32_t name_ = 0;
  uint32_t format_;
  uint32_t width_;
  uint32_t height_;
};

// Bytes per pixel of an unsigned-byte texture of `format`; 0 for formats the
// renderer does not upload.
size_t BytesPerPixel(uint32_t format);

}  // namespace carmo_shared_glsl

#endif  // VZD_RENDER_PHOTO_GLSL_TEXTURE_H_
