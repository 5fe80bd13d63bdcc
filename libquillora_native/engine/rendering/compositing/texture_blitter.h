// Draws a texture as one world-space quad through a camera, with one of the
// blit effects.
#ifndef ENGINE_RENDERING_COMPOSITING_TEXTURE_BLITTER_H_
#define ENGINE_RENDERING_COMPOSITING_TEXTURE_BLITTER_H_

#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/camera/camera.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/rendering/baseGL/texture.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/shaders/textured_shaders.h"
#include "engine/scene/types/rect.h"

namespace quillora {

struct BlitFilter {
  int filter = 0;  // 0 plain .. 6 saturate
};
struct BlitMaskToBackground {
  bool use_background_color = false;
  glm::vec4 color{0.0f};
};
struct BlitColorTint {
  glm::vec4 color{1.0f};
};
struct BlitMotionBlur {
  glm::mat4 transform{1.0f};  // the window's move from the new view to the old
};
using BlitEffect = std::variant<BlitFilter, BlitMaskToBackground, BlitColorTint, BlitMotionBlur>;

// A box of pixels in GL window coordinates, from the bottom left.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelBox& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

struct BlitQuad {
  rect dest;                  // where the image goes, world units
  glm::mat4 transform{1.0f};  // applied to the corners after placing them at dest
  rect window;                // the world window the texture covers
  bool flipY = false;
  // When set, the same quad is drawn once under each box as the scissor
  // (the boxes must not overlap, or blending would count a pixel twice), and
  // the scissor test is off after; the pixels inside are those of one
  // unscissored draw.
  const std::vector<PixelBox>* scissors = nullptr;
};

class TextureBlitter {
 public:
  explicit TextureBlitter(std::shared_ptr<GLResourceManager> resources);
  TextureBlitter(const TextureBlitter&) = delete;
  TextureBlitter& operator=(const TextureBlitter&) = delete;

  // Into the framebuffer bound by the caller.
  void Draw(const Camera& camera, const Texture& texture, const BlitEffect& effect,
            const BlitQuad& quad);

 private:
  std::shared_ptr<GLResourceManager> resources_;
  std::unordered_map<int, std::unique_ptr<TexturedShader>> filters_;
  TexturedColorTintShader tint_;
  TexturedMaskToBgShader mask_;
  TexturedMotionBlurShader blur_;
  Mesh quad_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_TEXTURE_BLITTER_H_
