/*
 * Splits log text into platform log lines and picks the writer that receives a message.
 * GetLogEntryWriter() prefers the installed pointer and otherwise makes or reuses the default
 * writer, which passes its text to WriteToPlatformLog(). The installed and default pointers are
 * separate atomics, so installing a writer leaves the default one reachable through
 * GetDefaultLogEntryWriter().
 */
#include "geo/render/kavri/base/log_entry_writer.h"

#include <atomic>
#include <cstdio>

#include "geo/render/kavri/base/staticdeleter.h"
#include "orvane/log.h"

namespace kavri {
namespace port {
namespace {

constexpr char kLogTag[] = "Kavri";

class OrvaneLogEntryWriter : public LogEntryWriter {
 public:
  void Write(LogSeverity severity, const std::string& text) override {
    WriteToPlatformLog(severity, text);
  }
};

std::atomic<LogEntryWriter*> g_installed_writer{nullptr};
std::atomic<LogEntryWriter*> g_default_writer{nullptr};

}  // namespace

const char* GetSeverityName(LogSeverity severity) {
  switch (severity) {
    case kInfo: return "INFO";
    case kWarning: return "WARNING";
    case kError: return "ERROR";
    case kFatal: return "FATAL";
    case kDFatal: return "DFATAL";
  }
  // The enum has a fixed 32-bit base, so a value such as 9 can be held and matches no case.
  return "<Unknown severity>";
}

int GetPlatformLogPriority(LogSeverity severity) {
  switch (severity) {
    case kWarning: return ORVANE_LOG_WARN;
    case kError: return ORVANE_LOG_ERROR;
    case kFatal:
    case kDFatal: return ORVANE_LOG_FATAL;
    case kInfo: break;
  }
  return ORVANE_LOG_INFO;
}

void WriteToPlatformLog(LogSeverity severity, const std::string& text) {
  const int priority = GetPlatformLogPriority(severity);
  // One platform line per run of characters between newlines; a newline at
  // the very end gives no empty last line.
  size_t start = 0;
  std::string line;
  // For "a\n\nb" the turns give "a", an empty line and "b"; for "a\n" start reaches 2, the size,
  // after one turn.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    line.assign(text, start, end - start);
    __orvane_log_write(priority, kLogTag, line.c_str());
    start = end + 1;
  }
  std::fprintf(stderr, "%s %s\n", GetSeverityName(severity), text.c_str());
}

LogEntryWriter* GetDefaultLogEntryWriter() {
  return base::GetProcessLifetimeObject(&g_default_writer, "port::LogEntryWriter*",
                                        [] { return new OrvaneLogEntryWriter; });
}

LogEntryWriter* GetLogEntryWriter() {
  LogEntryWriter* installed = g_installed_writer.load(std::memory_order_acquire);
  return installed != nullptr ? installed : GetDefaultLogEntryWriter();
}

void SetLogEntryWriter(LogEntryWriter* writer) {
  // Pairs with the acquire load in GetLogEntryWriter(), so a thread that sees the pointer also
  // sees the writer's finished construction.
  g_installed_writer.store(writer, std::memory_order_release);
}

}  // namespace port
}  // namespace kavri
