// A unit of background work: Execute runs on the task runner's worker thread,
// then OnPostExecute on the GL thread, where it may touch the scene.
#ifndef ENGINE_PROCESSING_RUNNER_TASK_H_
#define ENGINE_PROCESSING_RUNNER_TASK_H_

#include <cstdint>

namespace quillora {

class Task {
 public:
  Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  virtual ~Task();

  virtual void Execute() = 0;
  virtual void OnPostExecute() = 0;

  // Tasks alive in the process; made and dropped on both threads.
  static uint32_t LiveCount();
};

}  // namespace quillora

#endif  // ENGINE_PROCESSING_RUNNER_TASK_H_
