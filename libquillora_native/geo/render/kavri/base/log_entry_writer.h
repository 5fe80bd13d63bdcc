// Log severities and the replaceable sink that every log message goes to.
#ifndef GEO_RENDER_KAVRI_BASE_LOG_ENTRY_WRITER_H_
#define GEO_RENDER_KAVRI_BASE_LOG_ENTRY_WRITER_H_

#include <cstdint>
#include <string>

namespace kavri {
namespace port {

// A 32-bit severity. Values outside the named ones are printed as
// "<Unknown severity>" and logged with the info priority.
enum LogSeverity : int32_t {
  kInfo = 0,
  kWarning = 1,
  kError = 2,
  kFatal = 3,   // stops the program through the fatal path
  kDFatal = 4,  // logged like FATAL, the program goes on
};

// "INFO", "WARNING", "ERROR", "FATAL", "DFATAL" or "<Unknown severity>".
const char* GetSeverityName(LogSeverity severity);

// The platform log priority of a severity: 4 info, 5 warning, 6 error,
// 7 fatal (FATAL and DFATAL); 4 for unknown values.
int GetPlatformLogPriority(LogSeverity severity);

class LogEntryWriter {
 public:
  virtual ~LogEntryWriter() = default;
  // Called with the log mutex held: must not log itself.
  virtual void Write(LogSeverity severity, const std::string& text) = 0;
};

// The installed writer, else the default writer. May be null only after exit
// processing has destroyed the default writer.
LogEntryWriter* GetLogEntryWriter();

// The default writer: each line of the text to the platform log with the tag
// "Kavri", then the whole text once to standard error. Made on first use.
LogEntryWriter* GetDefaultLogEntryWriter();

// Installs `writer` (not owned) in place of the default one; null goes back to
// the default. Nothing in the engine installs one; tests and tools may.
void SetLogEntryWriter(LogEntryWriter* writer);

// What the default writer does, for callers that find no writer at all.
void WriteToPlatformLog(LogSeverity severity, const std::string& text);

}  // namespace port
}  // namespace kavri

#endif  // GEO_RENDER_KAVRI_BASE_LOG_ENTRY_WRITER_H_
