/*
 * Runs the update half of a frame in a fixed order: animations and finished background tasks
 * first, then the scene graph, the tools and the renderer, which read the same camera after those
 * changes. The frame rate is turned into a time budget that goes to the renderer alone.
 */
#include "engine/root/update_loop.h"

#include <limits>
#include <utility>

#include "engine/util/time/timer.h"

namespace quillora {

double UpdateBudget(float fps) {
  if (fps == 0.0f) return std::numeric_limits<double>::infinity();
  // At 60 fps this gives 16.7 - 6 = 10.7 ms. At 200 fps it gives 5 - 6 = -1 ms, which the next
  // line raises to 1 ms.
  const double budget = 1.0 / static_cast<double>(fps) - 0.006;
  return budget < 0.001 ? 0.001 : budget;
}

// The debug timer takes the member clock_, because the parameter has been moved from by then. This
// relies on clock_ being declared before update_timer_.
DefaultUpdateLoop::DefaultUpdateLoop(std::shared_ptr<AnimationController> animations,
                                     std::shared_ptr<ITaskRunner> task_runner,
                                     std::shared_ptr<SceneGraph> graph,
                                     std::shared_ptr<ToolController> tools,
                                     std::shared_ptr<SceneGraphRenderer> renderer,
                                     std::shared_ptr<Camera> camera,
                                     std::shared_ptr<WallClockInterface> clock)
    : animations_(std::move(animations)),
      task_runner_(std::move(task_runner)),
      graph_(std::move(graph)),
      tools_(std::move(tools)),
      renderer_(std::move(renderer)),
      camera_(std::move(camera)),
      clock_(std::move(clock)),
      update_timer_(std::make_unique<DebugTimer>(clock_, "update time")) {}

void DefaultUpdateLoop::Update(float fps, FrameTimeS frame_time) {
  const Timer timer(clock_, UpdateBudget(fps));
  update_timer_->Begin();
  animations_->Update();
  // Every finished task completes, however long that takes: only the
  // renderer's own work is budgeted.
  task_runner_->ServiceMainThreadTasks();
  graph_->Update(*camera_);
  tools_->UpdateTools(*camera_, frame_time);
  renderer_->Update(timer, *camera_, frame_time);
  update_timer_->End();
}

}  // namespace quillora
