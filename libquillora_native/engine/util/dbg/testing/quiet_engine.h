// For fuzzers of engine code: log lines kept instead of echoed and error
// reports that return, so that only a failed property (an abort) is a finding.
#ifndef ENGINE_UTIL_DBG_TESTING_QUIET_ENGINE_H_
#define ENGINE_UTIL_DBG_TESTING_QUIET_ENGINE_H_

#include <cstdlib>

#include "engine/util/dbg/errors.h"
#include "orvane/log_capture.h"

namespace quillora {
namespace testing {

inline void IgnoreExit() {}

// Once per process.
inline void QuietEngine() {
  static const bool quiet = [] {
    orvane_platform::SetLogEcho(false);
    SetExitHook(&IgnoreExit);
    return true;
  }();
  (void)quiet;
}

// Drops the lines an input logged.
inline void ForgetLogs() { orvane_platform::TakeLogRecords(); }

inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_UTIL_DBG_TESTING_QUIET_ENGINE_H_
