#include "engine/rendering/renderers/background_renderer.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <utility>

#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

// `c` moved, channel by channel, a quarter step above the nearest value the
// bound framebuffer stores. GL may convert a clear colour by rounding (full
// clears) or by truncating (Mesa draws a scissored clear as a quad, and on a
// surface without a depth buffer its fast path truncates: the page's 0.98
// became 249 instead of 250); both give the nearest value from there.
glm::vec4 ExactClearColor(glm::vec4 c) {
  const GLenum queries[4] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS};
  for (int i = 0; i < 4; ++i) {
    GLint bits = 0;
    glGetIntegerv(queries[i], &bits);
    if (bits <= 0 || bits > 16 || !(c[i] > 0.0f && c[i] < 1.0f)) continue;
    const float top = static_cast<float>((1 << bits) - 1);
    c[i] = (std::round(c[i] * top) + 0.25f) / top;
  }
  return c;
}

}  // namespace

BackgroundRenderer::BackgroundRenderer(std::shared_ptr<GLResourceManager> resources,
                                       std::shared_ptr<PageBounds> page_bounds)
    : resources_(std::move(resources)),
      page_bounds_(std::move(page_bounds)),
      blitter_(resources_) {}

void BackgroundRenderer::Draw(const Camera& camera, double /*draw_time*/) {
  BackgroundImageHolder& holder = *resources_->background_state;
  BackgroundImage* image = nullptr;
  if (!holder.GetImage(&image) || image == nullptr) {
    const glm::vec4 c = ExactClearColor(holder.GetColor());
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
