// The page background: a solid colour, or an image texture placed on a world
// rect, which the eraser shaders sample under a stroke.
#ifndef ENGINE_RENDERING_GL_MANAGERS_BACKGROUND_IMAGE_H_
#define ENGINE_RENDERING_GL_MANAGERS_BACKGROUND_IMAGE_H_

#include <cstdint>
#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/mesh/texture_info.h"
#include "engine/scene/types/rect.h"

namespace quillora {

class TextureManager;

struct BackgroundImage {
  BackgroundImage(const rect& bounds, const TextureInfo& texture);

  const TextureInfo& TextureHandle() const { return *mesh.texture; }
  TextureInfo& TextureHandle() { return *mesh.texture; }
  uint32_t GetFilter() const { return filter; }
  void SetFilter(uint32_t f) { filter = f; }
  // The bounds onto the unit square, y flipped: the top edge goes to v = 0.
  glm::mat4 WorldToUV() const;

  rect bounds;
  Mesh mesh;  // only its texture is read
  uint32_t filter = 0;
};

// A rect is a usable area when width x height > 0.
bool IsUsableArea(const rect& r);

class BackgroundImageHolder {
 public:
  bool GetImage(BackgroundImage** out);
  bool HasImage() const { return image_ != nullptr; }
  bool HasImageTexture(const TextureManager& textures) const;
  // A held image of another URI is cleared first; one of the same URI keeps
  // its texture.
  void SetImage(TextureManager& textures, const TextureInfo& info, const rect& bounds);
  // Clears the image, then sets the colour.
  void SetColor(TextureManager& textures, glm::vec4 color);
  // Evicts the held image's texture and drops the image.
  void ClearImage(TextureManager& textures);
  glm::vec4 GetColor() const { return color_; }

 private:
  std::unique_ptr<BackgroundImage> image_;
  glm::vec4 color_{0.98f, 0.98f, 0.98f, 1.0f};
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_GL_MANAGERS_BACKGROUND_IMAGE_H_
