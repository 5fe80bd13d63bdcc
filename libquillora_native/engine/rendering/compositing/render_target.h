// An off-screen image of the engine's own: a framebuffer backed by an RGBA
// texture, or by a multisampled renderbuffer, remembering the camera its image
// was drawn with. GL thread only.
#ifndef ENGINE_RENDERING_COMPOSITING_RENDER_TARGET_H_
#define ENGINE_RENDERING_COMPOSITING_RENDER_TARGET_H_

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/camera/camera.h"
#include "engine/rendering/baseGL/texture.h"
#include "engine/rendering/compositing/texture_blitter.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"

namespace quillora {

class RenderTarget {
 public:
  // `readable_samples`: a multisampled target is backed by a multisampled
  // texture where the context has them, so a shader can read its samples.
  RenderTarget(std::shared_ptr<GLResourceManager> resources, bool multisampled,
               bool readable_samples = false);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // (Re)creates the storage when `size` differs from the current one.
  void GenBuffers(glm::ivec2 size);
  void DeleteBuffers();
  // Binds the framebuffer with its viewport and premultiplied blending.
  void Bind();
  // Binds, clears and takes `camera` as the image's view.
  void Clear(const Camera& camera, glm::vec4 color);
  void ClearTransparent(const Camera& camera);
  // Binds, lets `clear` clear all that will be read of the image, and takes
  // `camera` as the image's view.
  void ClearWith(const Camera& camera, const std::function<void()>& clear);
  // The camera's visible world rect; empty before the first clear.
  rect WorldWindow() const;

  // Draws the image into the bound framebuffer at `dest`, then moved by
  // `transform`, seen through `camera`; only inside `scissors` when given
  // (BlitQuad::scissors).
  void Blit(const Camera& camera, const BlitEffect& effect, const rect& dest,
            const glm::mat4& transform, const std::vector<PixelBox>* scissors = nullptr);
  // The image exactly on the world window it was drawn for.
  void BlitAll(const Camera& camera, const BlitEffect& effect);
  // Hands the image and its camera to `other`.
  void BlitTo(RenderTarget* other);

  // Bottom row first, 4 bytes per pixel, premultiplied as drawn.
  void CaptureRawData(uint8_t* destination);
  bool GetPixels(std::vector<uint8_t>* out);

  glm::ivec2 GetSize() const { return size_; }
  glm::ivec2 buffer_size() const { return buffer_size_; }
  bool msaa() const { return multisampled_; }
  // The multisampled texture and its sample count; 0 for any other storage.
  GLuint sample_texture() const { return sample_tex_; }
  int samples() const { return samples_; }
  GLuint fbo() const { return fbo_; }
  const Camera& camera() const { return camera_; }
  std::string Describe() const;

 private:
  std::shared_ptr<GLResourceManager> resources_;
  TextureBlitter blitter_;
  glm::ivec2 size_{0, 0};
  glm::ivec2 buffer_size_{0, 0};
  Camera camera_;
  bool has_camera_ = false;
  GLuint fbo_ = 0;
  GLuint rbo_ = 0;
  GLuint sample_tex_ = 0;
  int samples_ = 0;
  Texture tex_;
  bool multisampled_;
  bool readable_samples_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_RENDER_TARGET_H_
