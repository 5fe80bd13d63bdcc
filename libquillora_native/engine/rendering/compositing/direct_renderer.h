// Draws every visible element straight into the bound framebuffer each frame.
#ifndef ENGINE_RENDERING_COMPOSITING_DIRECT_RENDERER_H_
#define ENGINE_RENDERING_COMPOSITING_DIRECT_RENDERER_H_

#include <memory>
#include <vector>

#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/rendering/renderers/element_renderer.h"

namespace quillora {

// Keeps no rendered image between frames, so Update, Invalidate and SyncPoint have nothing to do
// and Resize only records the size. It listens to the scene graph from construction to
// destruction, and each change it hears of pokes the frame state, which asks for another frame.
class DirectRenderer : public SceneGraphRenderer, public SceneGraphListener {
 public:
  explicit DirectRenderer(const SceneRendererDeps& deps);
  ~DirectRenderer() override;

  void Draw(const Camera& camera, double draw_time) override;
  void Update(const Timer&, const Camera&, FrameTimeS) override {}
  void Resize(glm::ivec2 size) override { size_ = size; }
  glm::ivec2 GetSize() const override { return size_; }
  void Invalidate() override {}
  void SyncPoint(const Camera&, FrameTimeS) override {}

  void OnElementAdded(SceneGraph*, ElementId) override { frame_state_->Poke(); }
  void OnElementsRemoved(SceneGraph*, const std::vector<ElementId>&) override {
    frame_state_->Poke();
  }
  void OnElementsMutated(SceneGraph*, const std::vector<ElementMutationData>&) override {
    frame_state_->Poke();
  }

 private:
  // Shared ownership keeps the graph alive until the destructor has unregistered this listener.
  std::shared_ptr<SceneGraph> graph_;
  std::shared_ptr<FrameState> frame_state_;
  ElementRenderer element_renderer_;
  glm::ivec2 size_{0, 0};
  // Result of the latest query, replaced on every Draw.
  std::vector<ElementId> visible_;
};

}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_DIRECT_RENDERER_H_
