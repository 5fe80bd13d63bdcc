#include "engine/root/root_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/util/dbg/log.h"

namespace quillora {

namespace {

// Screen coordinates for the scissor box, kept within a range that converts
// to int exactly; NaN becomes 0. A page far outside the view (or of absurd
// size) otherwise gives coordinates no int can hold. The bound is far beyond
// any screen, so every real box is unchanged.
float ClampScissorCoordinate(float v) {
  constexpr float kLimit = 1 << 24;
  if (!(v > -kLimit)) return v != v ? 0.f : -kLimit;
  return v < kLimit ? v : kLimit;
}

}  // namespace

RootRenderer::RootRenderer(std::shared_ptr<GLResourceManager> resources,
                           std::shared_ptr<Camera> camera, std::shared_ptr<IPlatform> platform,
                           std::shared_ptr<PageBounds> page_bounds,
                           std::shared_ptr<ToolController> tools,
                           std::shared_ptr<SceneGraphRenderer> scene_renderer)
    : resources_(std::move(resources)),
      camera_(std::move(camera)),
      platform_(std::move(platform)),
      page_bounds_(std::move(page_bounds)),
      tools_(std::move(tools)),
      scene_renderer_(std::move(scene_renderer)),
      mesh_renderer_(resources_),
      background_renderer_(resources_, page_bounds_) {}

void RootRenderer::PrepareScreen() {
  const glm::ivec2 size = camera_->ScreenDim();
  QN_LOG(kLogCategoryGlResources, "RootRenderer setting glViewport to (%d, %d)", size.x, size.y);
  glViewport(0, 0, size.x, size.y);
  QN_LOG(kLogCategoryGlResources, "RootRenderer binding read/write to screen fbo");
  platform_->BindScreen();
}

void RootRenderer::Draw(double frame_time) {
  QN_LOG(kLogCategoryRendering, "draw to screen started");
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  PrepareScreen();
  glClearColor(out_of_bounds_color_.r, out_of_bounds_color_.g, out_of_bounds_color_.b,
               out_of_bounds_color_.a);
  glClear(GL_COLOR_BUFFER_BIT);

  const bool has_page = page_bounds_->HasPage();
  if (has_page) {
    const rect screen = camera_->ConvertRect(page_bounds_->EffectivePageRect(),
                                             CoordType::WorldPosition, CoordType::ScreenPosition);
    // Outward to whole pixels: a camera fitted to the page gives edges a
    // rounding error inside the screen's, and truncating them would leave
    // the last column or row in the out-of-bounds colour.
    const float left = std::floor(ClampScissorCoordinate(screen.Left()));
    const float bottom = std::floor(ClampScissorCoordinate(screen.Bottom()));
    const float width = std::max(0.f, std::ceil(ClampScissorCoordinate(screen.Right())) - left);
    const float height = std::max(0.f, std::ceil(ClampScissorCoordinate(screen.Top())) - bottom);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(left), static_cast<GLint>(bottom), static_cast<GLsizei>(width),
              static_cast<GLsizei>(height));
  }
  background_renderer_.Draw(*camera_, frame_time);
  Tool* tool = tools_->GetActiveTool();
  if (tool != nullptr) tool->DrawBeforeScene(*camera_, frame_time);
  scene_renderer_->Draw(*camera_, frame_time);
  if (tool != nullptr) {
    QN_LOG(kLogCategoryRendering, "drawing tool");
    tool->Draw(*camera_, frame_time);
  }
  glDisable(GL_SCISSOR_TEST);

  if (page_border_.enabled() && has_page) {
    const Mesh& mesh =
        page_border_.GenMesh(resources_->texture_manager.get(), *camera_, *page_bounds_);
    mesh_renderer_.Draw(*camera_, mesh, frame_time);
  }
  if (tool != nullptr) tool->DrawOverlay(*camera_, frame_time);
}

}  // namespace quillora
