// For fuzzers of message code: the runtime's log lines dropped where they are
// written. Arbitrary bytes make the parse log on nearly every input: written,
// the lines cost more than the input, and kept, they make every input look
// like a leak to the fuzzer's leak check.
#ifndef SERIX_TESTING_QUIET_RUNTIME_H_
#define SERIX_TESTING_QUIET_RUNTIME_H_

#include <string>

#include "orvane/log_capture.h"
#include "serix/stubs/logging.h"

namespace zentrik {
namespace serix {
namespace testing_support {

// A FATAL line still goes out, so that a finding shows its reason.
inline void DropRuntimeLogLine(LogLevel level, const char* file, int line,
                               const std::string& message) {
  if (level == LOGLEVEL_FATAL) internal::DefaultRuntimeLogHandler(level, file, line, message);
}

// Once per process. Other platform log lines are kept, not echoed.
inline void DropRuntimeLogLines() {
  static const bool dropping = [] {
    orvane_platform::SetLogEcho(false);
    internal::SetRuntimeLogHandler(&DropRuntimeLogLine);
    return true;
  }();
  (void)dropping;
}

}  // namespace testing_support
}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_TESTING_QUIET_RUNTIME_H_
