#include "engine/processing/runner/task.h"

#include <atomic>

#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

// Tasks are made on the GL thread and may be dropped on the worker.
std::atomic<uint32_t> live_tasks{0};

}  // namespace

Task::Task() {
  const uint32_t count = ++live_tasks;
  QN_LOG(kLogCategoryTasksAndTools, "task ctor (%u instances)", count);
}

Task::~Task() {
  const uint32_t count = --live_tasks;
  QN_LOG(kLogCategoryTasksAndTools, "task dtor (%u instances)", count);
}

uint32_t Task::LiveCount() { return live_tasks.load(); }

}  // namespace quillora
