// Stand-in for the platform log on machines without it: records go to standard
// error in the platform's "P/tag: text" form and are kept for tests.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#include "orvane/log.h"
#include "orvane/log_capture.h"

namespace orvane_platform {
namespace {

// mu guards both records and echo; records runs from the oldest at the front to the newest at the
// back.
struct LogState {
  std::mutex mu;
  std::deque<LogRecord> records;
  bool echo = true;
};

LogState& State() {
  static LogState* state = new LogState;  // never destroyed: logging may run at exit
  return *state;
}

char PriorityLetter(int prio) {
  // Indexed by the priority's numeric value, so ORVANE_LOG_WARN (5) gives 'W'; 0, 1 and anything
  // outside 0 to 8 give '?'.
  static const char kLetters[] = "??VDIWEFS";
  return (prio >= 0 && prio <= ORVANE_LOG_SILENT) ? kLetters[prio] : '?';
}

}  // namespace

std::vector<LogRecord> TakeLogRecords() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  std::vector<LogRecord> out(s.records.begin(), s.records.end());
  s.records.clear();
  return out;
}

void SetLogEcho(bool echo) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.echo = echo;
}

}  // namespace orvane_platform

extern "C" int __orvane_log_write(int prio, const char* tag, const char* text) {
  using namespace orvane_platform;
  if (tag == nullptr || text == nullptr) return -1;
  LogState& s = State();
  // Held across both echo and capture, so concurrent writers show up on standard error in the
  // order they are recorded.
  std::lock_guard<std::mutex> lock(s.mu);
  if (s.echo) std::fprintf(stderr, "%c/%s: %s\n", PriorityLetter(prio), tag, text);
  if (s.records.size() >= kMaxCapturedLogRecords) s.records.pop_front();
  s.records.push_back(LogRecord{prio, tag, text});
  int n = static_cast<int>(std::char_traits<char>::length(text));
  // Empty text returns 1, so an accepted record with no text still gives a positive result.
  return n > 0 ? n : 1;
}

extern "C" int __orvane_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
  if (fmt == nullptr) return -1;
  va_list copy;
  // Measuring consumes a va_list, so it runs on a copy and ap stays unread for the formatting
  // pass.
  va_copy(copy, ap);
  int len = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (len < 0) return -1;
  std::string text(static_cast<size_t>(len), '\0');
  // The extra byte is for the terminator: "n=42" measures 4 and is written with a limit of 5.
  std::vsnprintf(&text[0], text.size() + 1, fmt, ap);
  return __orvane_log_write(prio, tag, text.c_str());
}

extern "C" int __orvane_log_print(int prio, const char* tag, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = __orvane_log_vprint(prio, tag, fmt, ap);
  va_end(ap);
  return r;
}
