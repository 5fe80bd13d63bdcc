// For fuzzers of engine code: log lines kept instead of echoed and error
// reports that return, so that only a failed property (an abort) is a finding.
#ifndef ENGINE_UTIL_DBG_TESTING_QUIET_ENGINE_H_
#define ENGINE_UTIL_DBG_TESTING_QUIET_ENGINE_H_

#include <cstdlib>
#include <string>

#include "engine/util/dbg/errors.h"
#include "geo/render/kavri/base/log_entry_writer.h"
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

// Drops the engine's log lines where they are written; fatal ones still go
// out, so that a finding shows its reason.
class DroppingLogWriter : public kavri::port::LogEntryWriter {
 public:
  void Write(kavri::port::LogSeverity severity, const std::string& text) override {
    if (severity == kavri::port::kFatal || severity == kavri::port::kDFatal) {
      kavri::port::WriteToPlatformLog(severity, text);
    }
  }
};

// Once per process, for code that logs on nearly every input: written, the
// lines cost more than the input, and kept, they make every input look like a
// leak to the fuzzer's leak check. Other platform log lines are kept, not
// echoed; error reports still reach the exit hook in use.
inline void DropEngineLogLines() {
  static DroppingLogWriter* const writer = [] {
    orvane_platform::SetLogEcho(false);
    auto* w = new DroppingLogWriter;
    kavri::port::SetLogEntryWriter(w);
    return w;
  }();
  (void)writer;
}

// Drops the lines an input logged.
inline void ForgetLogs() { orvane_platform::TakeLogRecords(); }

inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_UTIL_DBG_TESTING_QUIET_ENGINE_H_
