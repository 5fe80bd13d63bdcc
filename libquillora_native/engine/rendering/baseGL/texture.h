// A GL texture made from a host image, with the nine-patch guides parsed from
// it when asked.
#ifndef ENGINE_RENDERING_BASEGL_TEXTURE_H_
#define ENGINE_RENDERING_BASEGL_TEXTURE_H_

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/public/types/client_bitmap.h"
#include "engine/rendering/baseGL/nine_patch_info.h"

namespace quillora {

constexpr GLuint kBadGLHandle = 0xffffffffu;

struct TextureParams {
  TextureParams() = default;
  // From the host's image kind: 1 nine-patch (nearest mapping), 2 hit test
  // from alpha, any other the defaults.
  explicit TextureParams(int kind);

  uint32_t wrap_s = 0;  // 0 clamp to edge, 1 mirrored repeat, 2 repeat
  uint32_t wrap_t = 0;
  uint32_t min_mapping = 1;  // 0 nearest, 1 linear
  uint32_t mag_mapping = 1;
  bool use_mipmap = false;
  bool hit_test_from_alpha = false;
  bool is_nine_patch = false;
};

// GL filter of a texture mapping; other values warn and give GL_LINEAR (or
// its mipmap form).
GLint TextureMappingToGL(uint32_t mapping, bool use_mipmap);
// GL wrap of a wrap format; other values warn and give GL_CLAMP_TO_EDGE.
GLint TextureWrapToGL(uint32_t wrap);

// GL upload format and type of an image format; formats without one are
// fatal: "unknown imageformat %s while attempting to convert to gl values".
struct GlTextureFormat {
  explicit GlTextureFormat(ImageFormat format);
  GLenum format;
  GLenum type;
};

// Pixels read back from a texture: r, g, b, a bytes in memory order.
struct TexturePixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

class Texture {
 public:
  Texture() = default;
  // Adopts an existing GL texture name; no nine-patch data.
  Texture(glm::ivec2 size, GLuint handle, TextureParams params);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Creates the GL texture from `data`; it stays bound to the active unit.
  void Load(const void* data, GLint internal_format, glm::ivec2 size, ImageFormat format,
            TextureParams params);
  // Parses nine-patch guides first when the params ask for them.
  virtual void Load(const ClientBitmap& image, TextureParams params);
  virtual void Bind(GLenum unit) const;

  bool IsValid() const { return size_.x > 0 && size_.y > 0 && handle_ != kBadGLHandle; }
  void Release();
  bool GetNinePatchInfo(NinePatchInfo* out) const;
  // The texture's pixels through a temporary framebuffer; the framebuffer
  // binding found is restored. False when not valid.
  bool ReadPixels(TexturePixels* out) const;
  // Exchanges size, handle and parameters, not the nine-patch data.
  void Swap(Texture* other);

  glm::ivec2 size() const { return size_; }
  GLuint handle() const { return handle_; }
  const TextureParams& params() const { return params_; }

 private:
  glm::ivec2 size_{0, 0};
  NinePatchInfo nine_patch_;
  GLuint handle_ = kBadGLHandle;
  TextureParams params_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_BASEGL_TEXTURE_H_
