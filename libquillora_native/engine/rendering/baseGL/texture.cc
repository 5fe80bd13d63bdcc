/*
 * Uploads host images as GL textures and owns the resulting texture name until Release or
 * destruction. The ClientBitmap overload of Load parses nine-patch guides if asked, then hands the
 * pixels to the other overload, which creates, fills and configures the texture. TextureParams
 * carries the sampling choices, translated to GL enums by the mapping and wrap functions. As with
 * all GL calls, a current context is needed, for releasing as well as for loading.
 */
#include "engine/rendering/baseGL/texture.h"

#include <utility>

#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "engine/util/gl/gl_errors.h"

namespace quillora {

TextureParams::TextureParams(int kind) {
  if (kind == 1) {
    min_mapping = 0;
    mag_mapping = 0;
    is_nine_patch = true;
  } else if (kind == 2) {
    hit_test_from_alpha = true;
  }
}

GLint TextureMappingToGL(uint32_t mapping, bool use_mipmap) {
  switch (mapping) {
    case 0:
      return use_mipmap ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    case 1:
      return use_mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    default:
      QN_LOG(kLogCategoryWarning, "Unrecognized texture mapping: %d", static_cast<int>(mapping));
      return use_mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
  }
}

GLint TextureWrapToGL(uint32_t wrap) {
  switch (wrap) {
    case 0:
      return GL_CLAMP_TO_EDGE;
    case 1:
      return GL_MIRRORED_REPEAT;
    case 2:
      return GL_REPEAT;
    default:
      QN_LOG(kLogCategoryWarning, "Unrecognized texture wrap format: %d", static_cast<int>(wrap));
      return GL_CLAMP_TO_EDGE;
  }
}

// Picks the pair glTexImage2D needs to read the host's texels. The 5_6_5 and 4_4_4_4 types pack a
// whole texel into one 16-bit value; the others use one byte per component.
GlTextureFormat::GlTextureFormat(ImageFormat f) {
  switch (f) {
    case BITMAP_FORMAT_RGBA_8888:
      format = GL_RGBA, type = GL_UNSIGNED_BYTE;
      return;
    case BITMAP_FORMAT_RGB_565:
      format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
      return;
    case BITMAP_FORMAT_RGBA_4444:
      format = GL_RGBA, type = GL_UNSIGNED_SHORT_4_4_4_4;
      return;
    case BITMAP_FORMAT_A_8:
      format = GL_ALPHA, type = GL_UNSIGNED_BYTE;
      return;
    case BITMAP_FORMAT_RGB_888:
      format = GL_RGB, type = GL_UNSIGNED_BYTE;
      return;
    default:
      QN_FATAL(StringPrintf("unknown imageformat %s while attempting to convert to gl values",
                            ImageFormatName(f)));
  }
}

// The object takes ownership: its destructor deletes the given name.
Texture::Texture(glm::ivec2 size, GLuint handle, TextureParams params)
    : size_(size), handle_(handle), params_(params) {}

Texture::~Texture() { Release(); }

void Texture::Load(const void* data, GLint internal_format, glm::ivec2 size, ImageFormat format,
                   TextureParams params) {
  params_ = params;
  size_ = size;
  glGenTextures(1, &handle_);
  glBindTexture(GL_TEXTURE_2D, handle_);
  const GlTextureFormat gl(format);
  // Rows are tightly packed, whatever their byte count.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // With GL's default alignment of 4, a 3 texel wide RGB_888 row of 9 bytes would make GL look for
  // the next row at byte 12.
  glTexImage2D(GL_TEXTURE_2D, 0, internal_format, size.x, size.y, 0, gl.format, gl.type, data);
  // Unpack alignment is context state, not part of the texture, so GL's initial value is put back
  // for later uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (params.use_mipmap) {
    // A failed check is reported and the mipmaps are still generated.
    QN_EXPECT(size_.x == size_.y);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  TextureMappingToGL(params.min_mapping, params.use_mipmap));
  // GL accepts no mipmap filters for magnification, hence the fixed false.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  TextureMappingToGL(params.mag_mapping, false));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, TextureWrapToGL(params.wrap_s));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, TextureWrapToGL(params.wrap_t));
  QN_GL_EXPECT_NO_ERROR();
}

void Texture::Load(const ClientBitmap& image, TextureParams params) {
  // A failed parse does not stop the upload; it only makes GetNinePatchInfo return false.
  if (params.is_nine_patch) NinePatchInfo::FromImage(nine_patch_, image);
  Load(image.ImageByteData(), GL_RGBA,
       glm::ivec2(static_cast<int>(image.width()), static_cast<int>(image.height())),
       static_cast<ImageFormat>(image.format()), params);
}

// Leaves the given unit active, so later texture calls act on it.
void Texture::Bind(GLenum unit) const {
  glActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, handle_);
}

void Texture::Release() {
  // Makes a second call harmless, such as the destructor's after an explicit Release.
  if (handle_ == kBadGLHandle) return;
  size_ = {0, 0};
  glDeleteTextures(1, &handle_);
  handle_ = kBadGLHandle;
}

bool Texture::GetNinePatchInfo(NinePatchInfo* out) const {
  // On false, the caller's struct is left untouched.
  if (!nine_patch_.valid) return false;
  *out = nine_patch_;
  return true;
}

bool Texture::ReadPixels(TexturePixels* out) const {
  if (!IsValid()) return false;
  out->width = size_.x;
  out->height = size_.y;
  // One uint32_t per texel matches the four bytes glReadPixels writes for GL_RGBA with
  // GL_UNSIGNED_BYTE.
  out->pixels.assign(static_cast<size_t>(size_.x) * static_cast<size_t>(size_.y), 0);
  // ES 2.0 has one framebuffer binding point for reading and drawing.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, handle_, 0);
  glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, out->pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  // Deletes only the framebuffer object; the attached texture stays alive.
  glDeleteFramebuffers(1, &framebuffer);
  QN_GL_EXPECT_NO_ERROR();
  return true;
}

// Ownership moves with the handles, so each GL name still has one owner.
void Texture::Swap(Texture* other) {
  std::swap(size_, other->size_);
  std::swap(handle_, other->handle_);
  std::swap(params_, other->params_);
}

}  // namespace quillora
