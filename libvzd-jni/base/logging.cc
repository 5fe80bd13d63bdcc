/*
 * Builds log lines and delivers them to the platform log, standard error and registered sinks. A
 * LogMessage gathers text in its stream; its destructor flushes it when the severity is above
 * ERROR, and Flush formats the line, picks the targets and ends in NotifySinks. LogRaw is a
 * separate path that uses only stack buffers and a direct write, with no sinks or locks. Where
 * both mutexes are needed, the list mutex is taken before the send mutex.
 */
#include "base/logging.h"

#include <errno.h>
#include <libgen.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "base/port/mutex.h"
#include "orvane/log.h"

namespace {

// Zero-initialised: usable before any constructor runs, and their exit-time
// destructors do nothing.
base::Mutex sink_list_mutex(base::LINKER_INITIALIZED);
// Keeps Send calls from different threads from overlapping; senders share the list mutex, which
// alone would let them run together.
base::Mutex sink_send_mutex(base::LINKER_INITIALIZED);
std::vector<LogSink*>* sinks = nullptr;  // guarded by sink_list_mutex

const char* BaseName(const char* file) {
  const char* slash = strrchr(file, '/');
  return slash != nullptr ? slash + 1 : file;
}

// strerror_r comes in two forms; these overloads take whichever the C library
// declares.
[[maybe_unused]] void UseStrerrorResult(int /*xsi_result*/, char* /*buf*/, size_t /*size*/) {}
[[maybe_unused]] void UseStrerrorResult(const char* gnu_result, char* buf, size_t size) {
  // The GNU form may return a string of its own and leave buf untouched, so the text is copied
  // over.
  if (gnu_result != nullptr && gnu_result != buf) {
    strncpy(buf, gnu_result, size - 1);
    buf[size - 1] = '\0';
  }
}

}  // namespace

int LogPriorityOfSeverity(int severity) {
  static const int kPriorities[] = {7, 6, 5, 4, 3, 2};
  // Limits the severity to the six table entries: 0 picks index 3 and gives 4, while -7 counts as
  // -2 and gives 2.
  const int clamped = std::min(3, std::max(-2, severity));
  return kPriorities[3 - clamped];
}

LogSink::~LogSink() = default;
void LogSink::WaitUntilDelivered() {}

// The list stores the bare pointer and never deletes the sink. A sink added twice gets each
// message twice.
void AddLogSink(LogSink* sink) {
  base::MutexLock lock(&sink_list_mutex);
  if (sinks == nullptr) sinks = new std::vector<LogSink*>;
  sinks->push_back(sink);
}

void RemoveLogSink(LogSink* sink) {
  base::MutexLock lock(&sink_list_mutex);
  if (sinks == nullptr) return;
  // Drops every entry for this sink; one that was never added changes nothing.
  sinks->erase(std::remove(sinks->begin(), sinks->end(), sink), sinks->end());
}

// errno is saved here, before later formatting or output can overwrite it.
LogMessage::LogMessage(const char* file, int line, const char* tag, int severity)
    : file_(file),
      base_name_(BaseName(file)),
      line_(line),
      tag_(tag),
      severity_(severity),
      saved_errno_(errno) {}

LogMessage::LogMessage(const char* file, int line, int severity)
    : LogMessage(file, line, kLogTag, severity) {}

LogMessage::~LogMessage() {
  if (severity_ > base_logging::ERROR) {
    Flush();
    if (severity_ == base_logging::FATAL) abort();
  }
}

LogMessage LogMessage::StartFatal(const char* file, int line, const char* tag) {
  // The caller receives this very object through copy elision; a temporary destroyed on the way
  // would flush and abort.
  return LogMessage(file, line, tag, base_logging::FATAL);
}

// Aborts before the member's own destructor can run, so the message is flushed once.
LogMessageFatal::~LogMessageFatal() { message_.FlushAndAbort(); }

void LogMessage::FlushAndAbort() {
  Flush();
  abort();
}

void LogMessage::Flush() {
  std::string text = stream_.str();
  if (append_errno_) {
    text += ": ";
    text += ErrnoDescription(saved_errno_);
    text += " [";
    text += std::to_string(saved_errno_);
    text += "]";
  }
  std::string line_text = base_name_;
  line_text += ':';
  line_text += std::to_string(line_);
  line_text += ' ';
  line_text += text;
  line_text += '\n';
  if (lines_target_ != nullptr) {
    lines_target_->push_back(line_text);
    // A lines target replaces all other output, sinks included, whereas a text target only adds to
    // it.
    return;
  }
  if (text_target_ != nullptr) *text_target_ = text;

  const int priority = LogPriorityOfSeverity(severity_);
  __orvane_log_write(priority, tag_.c_str(), line_text.c_str());
  fprintf(stderr, "%s : %s", tag_.c_str(), line_text.c_str());
  if (severity_ == base_logging::FATAL) {
    __orvane_log_write(ORVANE_LOG_FATAL, tag_.c_str(), "terminating.\n");
  }
  NotifySinks(text);
}

void LogMessage::NotifySinks(const std::string& text) {
  sink_list_mutex.LockShared();
  if (sinks != nullptr && !sinks->empty()) {
    time_t now = time(nullptr);
    struct tm tm_time;
    localtime_r(&now, &tm_time);
    // The time and text pointers refer to data that is gone once this message is done, so a sink
    // must not keep them.
    LogSinkEntry entry{severity_, file_, base_name_, line_, &tm_time, text.data(), text.size()};
    sink_send_mutex.Lock();
    for (LogSink* sink : *sinks) sink->Send(entry);
    sink_send_mutex.Unlock();
    // Waiting happens after the send mutex is released, so a slow sink does not hold up Send calls
    // from other threads. The shared list lock is still held, which keeps the list unchanged
    // during both loops.
    for (LogSink* sink : *sinks) sink->WaitUntilDelivered();
  }
  sink_list_mutex.UnlockShared();
}

std::string ErrnoDescription(int error_number) {
  const int old_errno = errno;
  errno = 0;
  char buf[100];
  memset(buf, 0, sizeof(buf));
  UseStrerrorResult(strerror_r(error_number, buf, sizeof(buf)), buf, sizeof(buf));
  if (errno != 0) {
    snprintf(buf, sizeof(buf), "Error number %d", error_number);
  } else {
    errno = old_errno;
    buf[sizeof(buf) - 1] = '\0';
  }
  return std::string(buf);
}

void LogRaw(int severity, const char* file, int line, const char* format, ...) {
  if (severity <= base_logging::ERROR) return;
  constexpr size_t kBufferSize = 1024;
  char path[kBufferSize];
  // basename may modify its argument, so it gets a copy of the path.
  strncpy(path, file, kBufferSize - 1);
  path[kBufferSize - 1] = '\0';
  const char* base = basename(path);

  char out[kBufferSize];
  int prefix = snprintf(out, kBufferSize, "[%s : %d] RAW: ", base, line);
  if (prefix < 0) return;
  size_t total = static_cast<size_t>(prefix);
  if (total < kBufferSize) {
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(out + total, kBufferSize - total, format, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the length the full text would need, so total can pass the buffer size
    // when the text was cut.
    total += static_cast<size_t>(n);
  }
  if (total >= kBufferSize) {
    out[kBufferSize - 1] = '\0';
    total = kBufferSize;
  }
  ssize_t ignored = write(STDERR_FILENO, out, total);
  (void)ignored;
  if (severity == base_logging::FATAL) abort();
}
