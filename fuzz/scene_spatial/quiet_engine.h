// What the hit-test fuzzers share: engine reports counted nowhere and logs
// kept quiet, so that only a failed property (an abort) is a finding.
#ifndef FUZZ_SCENE_SPATIAL_QUIET_ENGINE_H_
#define FUZZ_SCENE_SPATIAL_QUIET_ENGINE_H_

#include <cstdlib>

#include "engine/util/dbg/errors.h"
#include "orvane/log_capture.h"

namespace scene_spatial_fuzz {

inline void IgnoreExit() {}

// Once per process.
inline void QuietEngine() {
  static const bool quiet = [] {
    orvane_platform::SetLogEcho(false);
    quillora::SetExitHook(&IgnoreExit);
    return true;
  }();
  (void)quiet;
}

// Drops the lines an input logged.
inline void ForgetLogs() { orvane_platform::TakeLogRecords(); }

inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace scene_spatial_fuzz

#endif  // FUZZ_SCENE_SPATIAL_QUIET_ENGINE_H_
