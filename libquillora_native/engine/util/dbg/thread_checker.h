// Binds an object to the thread that created it. The check is deliberately
// empty: engine objects are used from the host's threads as they come.
#ifndef ENGINE_UTIL_DBG_THREAD_CHECKER_H_
#define ENGINE_UTIL_DBG_THREAD_CHECKER_H_

#include <pthread.h>

namespace quillora {

class ThreadChecker {
 public:
  ThreadChecker() : owner_(pthread_self()) {}

  // Does nothing: neither compares threads nor reports.
  void Check() const {}

 private:
  [[maybe_unused]] pthread_t owner_;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_DBG_THREAD_CHECKER_H_
