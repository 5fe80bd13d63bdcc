// The second half of a frame: clears the screen to the out-of-bounds colour
// and draws, bottom to top, the page background, the tool's under-scene
// layer, the scene and the tool (all clipped to the page), then the page
// border and the tool's overlay.
#ifndef ENGINE_ROOT_ROOT_RENDERER_H_
#define ENGINE_ROOT_ROOT_RENDERER_H_

#include <memory>

#include "engine/camera/camera.h"
#include "engine/public/listeners.h"
#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/renderers/background_renderer.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/realtime/controller/tool_controller.h"
#include "engine/scene/page/page_border.h"
#include "engine/scene/page/page_bounds.h"

namespace quillora {

class RootRenderer {
 public:
  // Needs a current GL context (the page border uploads its empty mesh).
  RootRenderer(std::shared_ptr<GLResourceManager> resources, std::shared_ptr<Camera> camera,
               std::shared_ptr<IPlatform> platform, std::shared_ptr<PageBounds> page_bounds,
               std::shared_ptr<ToolController> tools,
               std::shared_ptr<SceneGraphRenderer> scene_renderer);

  // The whole screen as viewport, the host's screen framebuffer bound.
  void PrepareScreen();
  void Draw(double frame_time);
  void SetOutOfBoundsColor(glm::vec4 rgba) { out_of_bounds_color_ = rgba; }
  void SetPageBorder(PageBorder border) { page_border_ = std::move(border); }

  glm::vec4 out_of_bounds_color() const { return out_of_bounds_color_; }
  const PageBorder& page_border() const { return page_border_; }

 private:
  std::shared_ptr<GLResourceManager> resources_;
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<IPlatform> platform_;
  std::shared_ptr<PageBounds> page_bounds_;
  std::shared_ptr<ToolController> tools_;
  std::shared_ptr<SceneGraphRenderer> scene_renderer_;
  MeshRenderer mesh_renderer_;
  BackgroundRenderer background_renderer_;
  glm::vec4 out_of_bounds_color_{0.8f, 0.8f, 0.8f, 1.0f};
  PageBorder page_border_;
};

}  // namespace quillora

#endif  // ENGINE_ROOT_ROOT_RENDERER_H_
