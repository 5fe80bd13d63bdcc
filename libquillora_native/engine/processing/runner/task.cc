#include "engine/processing/runner/task.h"

#include <atomic>

#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

// Tasks are made on the GL thread and may die on either thread.
std::atomic<uint32_t>& Live() {
  static std::atomic<uint32_t> count{0};
  return count;
}

}  // namespace

Task::Task() {
  const uint32_t n = ++Live();
  QN_LOG(kLogCategoryTasksAndTools, "task ctor (%u instances)", n);
}

Task::~Task() {
  const uint32_t n = --Live();
  QN_LOG(kLogCategoryTasksAndTools, "task dtor (%u instances)", n);
}

uint32_t Task::LiveCount() { return Live().load(); }

}  // namespace quillora
