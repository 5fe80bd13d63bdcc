#include "engine/rendering/renderers/background_renderer.h"

#include <GLES2/gl2.h>

#include <utility>

#include "engine/util/dbg/log.h"

namespace quillora {

BackgroundRenderer::BackgroundRenderer(std::shared_ptr<GLResourceManager> resources,
                                       std::shared_ptr<PageBounds> page_bounds)
    : resources_(std::move(resources)),
      page_bounds_(std::move(page_bounds)),
      blitter_(resources_) {}

void BackgroundRenderer::Draw(const Camera& camera, double /*draw_time*/) {
  BackgroundImageHolder& holder = *resources_->background_state;
  BackgroundImage* image = nullptr;
  if (!holder.GetImage(&image) || image == nullptr) {
    const glm::vec4 c = holder.GetColor();
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  if (!(image->bounds.Width() * image->bounds.Height() > 0)) {
    QN_LOG(kLogCategoryRendering, "not drawing a background image with no location");
    return;
  }
  Texture* texture = nullptr;
  if (!resources_->texture_manager->GetTexture(image->TextureHandle(), &texture) ||
      texture == nullptr) {
    return;
  }
  blitter_.Draw(camera, *texture, BlitFilter{static_cast<int>(image->GetFilter())},
                BlitQuad{camera.VisibleWorldRect(), glm::mat4(1.0f), image->bounds, true});
}

}  // namespace quillora
