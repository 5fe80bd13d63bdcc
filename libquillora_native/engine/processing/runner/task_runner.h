// The engine's one background thread. Tasks execute one at a time in push
// order on the worker and are post-executed in the same order on the GL
// thread: each ServiceMainThreadTasks (once a frame) posts every task that
// had completed when it began. One completing meanwhile waits for the next
// frame, so a worker that keeps finishing tasks cannot stretch the frame.
// While any pushed task has not been post-executed the runner holds a 30 fps
// request, so the host keeps drawing frames until the result is in the scene.
#ifndef ENGINE_PROCESSING_RUNNER_TASK_RUNNER_H_
#define ENGINE_PROCESSING_RUNNER_TASK_RUNNER_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/processing/runner/task.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/service/service_definition.h"

namespace quillora {

class ITaskRunner {
 public:
  ITaskRunner() = default;
  ITaskRunner(const ITaskRunner&) = delete;
  ITaskRunner& operator=(const ITaskRunner&) = delete;
  virtual ~ITaskRunner() = default;

  // GL thread.
  virtual void PushTask(std::shared_ptr<Task> task) = 0;
  // GL thread: post-executes every task completed before the call, oldest
  // first.
  virtual void ServiceMainThreadTasks() = 0;
};

class TaskRunner : public ITaskRunner {
 public:
  static constexpr uint32_t kBusyFramerate = 30;

  // Starts the worker.
  explicit TaskRunner(std::shared_ptr<FrameState> frame_state);
  // Waits for a running Execute; queued and completed tasks are only released.
  ~TaskRunner() override;

  void PushTask(std::shared_ptr<Task> task) override;
  void ServiceMainThreadTasks() override;

 private:
  void WorkerLoop();

  int32_t in_flight_ = 0;  // GL thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Task>> pending_;
  std::deque<std::shared_ptr<Task>> completed_;
  // GL thread only: taken from completed_, not yet post-executed. A post that
  // services the runner again drains it first, so the order holds.
  std::deque<std::shared_ptr<Task>> ready_;
  std::thread worker_;
  bool stop_ = false;
  std::shared_ptr<FrameState> frame_state_;
  std::unique_ptr<FramerateLock> framerate_lock_;
};

// Registered as the runner interface, made from the frame state.
using TaskRunnerServiceDefinition =
    InterfaceServiceDefinition<ITaskRunner, TaskRunner, FrameState>;

}  // namespace quillora

#endif  // ENGINE_PROCESSING_RUNNER_TASK_RUNNER_H_
