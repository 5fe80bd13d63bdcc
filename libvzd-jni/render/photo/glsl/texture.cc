/*
 * Wraps one GL texture name from creation to deletion. Making, filling, binding and destroying it
 * all need the GL context current, and Upload must run before the texture has an image to sample.
 */
#include "render/photo/glsl/texture.h"

#include <GLES2/gl2.h>

namespace carmo_shared_glsl {

Texture::Texture(uint32_t width, uint32_t height, uint32_t format)
    : format_(format), width_(width), height_(height) {
  glGenTextures(1, &name_);
}

Texture::~Texture() {
  if (name_ != 0) glDeleteTextures(1, &name_);
}

// Leaves the texture bound to the active unit and the unpack alignment at 1 for later uploads.
void Texture::Upload(const void* pixels) {
  if (pixels == nullptr || name_ == 0) return;
  glBindTexture(GL_TEXTURE_2D, name_);
  // The default minifying filter expects mipmaps; with only level 0 the texture would count as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows of any width arrive tightly packed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GLES2 requires the internal format to equal the format, so format_ serves as both.
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format_), static_cast<GLsizei>(width_),
               static_cast<GLsizei>(height_), 0, format_, GL_UNSIGNED_BYTE, pixels);
}

void Texture::Bind() const {
  if (name_ != 0) glBindTexture(GL_TEXTURE_2D, name_);
}

void Texture::Unbind() const { glBindTexture(GL_TEXTURE_2D, 0); }

size_t BytesPerPixel(uint32_t format) {
  switch (format) {
    case GL_RGBA:
      return 4;
    case GL_RGB:
      return 3;
    case GL_LUMINANCE_ALPHA:
      return 2;
    case GL_LUMINANCE:
    case GL_ALPHA:
      return 1;
    default:
      return 0;
  }
}

}  // namespace carmo_shared_glsl
