// The scene's renderer: draws the elements every frame and may catch up on
// off-screen work in the frame's update. The host's rendering strategy picks
// the implementation.
#ifndef ENGINE_RENDERING_COMPOSITING_SCENE_GRAPH_RENDERER_H_
#define ENGINE_RENDERING_COMPOSITING_SCENE_GRAPH_RENDERER_H_

#include <memory>

#include <glm/vec2.hpp>

#include "engine/input/input_dispatch.h"
#include "engine/rendering/drawable/drawable.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/renderers/mesh_renderer.h"
#include "engine/rendering/strategy/rendering_strategy.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/util/time/timer.h"

namespace quillora {

class SceneGraphRenderer : public IDrawable {
 public:
  ~SceneGraphRenderer() override = default;
  // Into the framebuffer bound by the caller (the screen).
  void Draw(const Camera& camera, double draw_time) override = 0;
  virtual void Update(const Timer& timer, const Camera& camera, FrameTimeS time) = 0;
  virtual void Resize(glm::ivec2 size) = 0;
  virtual glm::ivec2 GetSize() const = 0;
  // The next update redraws everything; what is shown stays meanwhile.
  virtual void Invalidate() = 0;
  // Catches up as far as two seconds allow.
  virtual void SyncPoint(const Camera& camera, FrameTimeS time) = 0;
};

// What both renderers are built from.
struct SceneRendererDeps {
  std::shared_ptr<FrameState> frame_state;
  std::shared_ptr<input::InputDispatch> input;
  std::shared_ptr<SceneGraph> graph;
  std::shared_ptr<WallClockInterface> clock;
  std::shared_ptr<GLResourceManager> resources;
};

// DirectRenderer for Direct, TripleBufferedRenderer for every other value.
std::unique_ptr<SceneGraphRenderer> CreateSceneGraphRenderer(RenderingStrategy strategy,
                                                             const SceneRendererDeps& deps);

// Whether two cameras differ in any element of their final transform.
bool CamerasDiffer(const Camera& a, const Camera& b);

}  // namespace quillora

#endif  // ENGINE_RENDERING_COMPOSITING_SCENE_GRAPH_RENDERER_H_
