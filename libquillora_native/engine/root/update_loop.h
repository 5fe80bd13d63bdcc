// The first half of a frame: animations, the GL-thread ends of finished
// background tasks, the scene graph, the tools and the scene renderer's
// incremental work, which alone is bounded by a time budget.
#ifndef ENGINE_ROOT_UPDATE_LOOP_H_
#define ENGINE_ROOT_UPDATE_LOOP_H_

#include <memory>

#include "engine/camera/camera.h"
#include "engine/processing/runner/task_runner.h"
#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/realtime/controller/tool_controller.h"
#include "engine/scene/frame_state/debug_timer.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/util/animation/animation_controller.h"
#include "engine/util/time/wall_clock.h"

namespace quillora {

using FrameTimeS = double;

class UpdateLoop {
 public:
  virtual ~UpdateLoop() = default;
  virtual void Update(float fps, FrameTimeS frame_time) = 0;
};

// The scene renderer's budget at a target rate: the frame period less 6 ms,
// at least 1 ms; infinite at 0 fps.
double UpdateBudget(float fps);

class DefaultUpdateLoop : public UpdateLoop {
 public:
  DefaultUpdateLoop(std::shared_ptr<AnimationController> animations,
                    std::shared_ptr<ITaskRunner> task_runner, std::shared_ptr<SceneGraph> graph,
                    std::shared_ptr<ToolController> tools,
                    std::shared_ptr<SceneGraphRenderer> renderer, std::shared_ptr<Camera> camera,
                    std::shared_ptr<WallClockInterface> clock);

  void Update(float fps, FrameTimeS frame_time) override;

 private:
  std::shared_ptr<AnimationController> animations_;
  std::shared_ptr<ITaskRunner> task_runner_;
  std::shared_ptr<SceneGraph> graph_;
  std::shared_ptr<ToolController> tools_;
  std::shared_ptr<SceneGraphRenderer> renderer_;
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<WallClockInterface> clock_;
  std::unique_ptr<DebugTimer> update_timer_;
};

}  // namespace quillora

#endif  // ENGINE_ROOT_UPDATE_LOOP_H_
