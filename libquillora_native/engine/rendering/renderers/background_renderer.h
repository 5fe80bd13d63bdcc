// Draws the page background: the background image at its world rect through
// its filter, or else the plain background colour.
#ifndef ENGINE_RENDERING_RENDERERS_BACKGROUND_RENDERER_H_
#define ENGINE_RENDERING_RENDERERS_BACKGROUND_RENDERER_H_

#include <memory>

#include "engine/rendering/compositing/texture_blitter.h"
#include "engine/rendering/drawable/drawable.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/scene/page/page_bounds.h"

namespace quillora {

class BackgroundRenderer : public IDrawable {
 public:
  // `page_bounds` is kept for the engine's page; drawing does not read it.
  BackgroundRenderer(std::shared_ptr<GLResourceManager> resources,
                     std::shared_ptr<PageBounds> page_bounds);
  BackgroundRenderer(const BackgroundRenderer&) = delete;
  BackgroundRenderer& operator=(const BackgroundRenderer&) = delete;

  void Draw(const Camera& camera, double draw_time) override;

 private:
  std::shared_ptr<GLResourceManager> resources_;
  std::shared_ptr<PageBounds> page_bounds_;
  TextureBlitter blitter_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_RENDERERS_BACKGROUND_RENDERER_H_
