// Test access to the records written to the platform log stand-in.
#ifndef ORVANE_LOG_CAPTURE_H_
#define ORVANE_LOG_CAPTURE_H_

#include <string>
#include <vector>

namespace orvane_platform {

struct LogRecord {
  int priority;
  std::string tag;
  std::string text;
};

// Returns the records written since the last call, oldest first, and forgets
// them. At most kMaxCapturedLogRecords are kept; older ones are dropped.
std::vector<LogRecord> TakeLogRecords();

// Whether records are echoed to standard error (on by default).
void SetLogEcho(bool echo);

constexpr size_t kMaxCapturedLogRecords = 1 << 16;

}  // namespace orvane_platform

#endif  // ORVANE_LOG_CAPTURE_H_
