// The log facility of the portable library: one message per statement,
// emitted to the log sink when it goes out of scope.
//
//   kavri::base::LogMessage(file, line, kavri::port::kWarning).stream() << text;
//
// A FATAL message dumps the call stack after it is written and then runs the
// break handler, which aborts unless a debugger is attached.
#ifndef GEO_RENDER_KAVRI_BASE_LOGGING_H_
#define GEO_RENDER_KAVRI_BASE_LOGGING_H_

#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "geo/render/kavri/base/log_entry_writer.h"

namespace kavri {
namespace base {

class LogMessage {
 public:
  // Writes the prefix "[" file ":" line "] ". `file` is the site's own path as
  // it spells it, e.g. "engine/util/dbg/errors_internal".
  LogMessage(const char* file, int line, port::LogSeverity severity);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  // Writes the text under the log mutex; FATAL then takes the fatal path.
  ~LogMessage();

  std::ostream& stream() { return stream_; }

 private:
  port::LogSeverity severity_;
  std::ostringstream stream_;
};

// Dumps the stack through the default writer, then runs the break handler.
void HandleFatalMessage(port::LogSeverity severity);

// Log once per call site:
//   std::unique_ptr<LogMessage> once;
//   NewLogOnceMessage(&once, file, line, severity);
//   LogOnceStream(once) << text;
//   EndLogOnceMessage(&once);
// Records the site "file:line"; returns true when it was recorded before.
bool MarkLogSite(const char* file, int line);
void NewLogOnceMessage(std::unique_ptr<LogMessage>* owner, const char* file, int line,
                       port::LogSeverity severity);
std::ostream& LogOnceStream(const std::unique_ptr<LogMessage>& owner);
void EndLogOnceMessage(std::unique_ptr<LogMessage>* owner);

// A stream in the failed state: whatever is written to it is dropped.
std::ostream& GetNullLogStream();

// The process-lifetime set of sites logged once, made on first use.
std::set<std::string>* GetLoggedSites();

// Makes the logged-site set and the default writer and restores the default
// break handler. The deleter of deleters calls it when it is made, so these
// objects are destroyed last at exit.
void CreateLoggingSingletons();

}  // namespace base
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_LOGGING_H_
