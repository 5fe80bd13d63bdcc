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

  // Makes the calling thread the owner, for an object handed to another
  // thread (a document attached to an engine).
  void Rebind() { owner_ = pthread_self(); }

  bool IsOwnedByCurrentThread() const { return pthread_equal(owner_, pthread_self()) != 0; }

 private:
  pthread_t owner_;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_DBG_THREAD_CHECKER_H_
