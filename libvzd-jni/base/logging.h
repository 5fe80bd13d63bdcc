// The base layer's log facility and fatal checks.
//
// Only fatal messages are written: a message of severity FATAL (3) or above
// goes to the platform log and to standard error, and a FATAL one then aborts
// the process. Lower severities are composed and dropped, so a caller may log
// an error and carry on.
//
//   LOG(ERROR) << "dropped";                 // composed, never written
//   CHECK(p != nullptr) << "extra text";     // "Check failed: p != nullptr extra text"
//   CHECK_EQ(0, pthread_mutex_lock(&mu));    // "Check failed: 0 == pthread_mutex_lock(&mu) "
//
// The *_AT forms take the source path and line to report explicitly; they serve
// sites whose reported location is part of the library's observable output.
#ifndef VZD_BASE_LOGGING_H_
#define VZD_BASE_LOGGING_H_

#include <stddef.h>
#include <time.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace base_logging {
// Severities. Negative values are verbose levels.
constexpr int INFO = 0;
constexpr int WARNING = 1;
constexpr int ERROR = 2;
constexpr int FATAL = 3;
}  // namespace base_logging

// The tag every message of the library carries.
constexpr char kLogTag[] = "native";

// The platform log priority of a severity: 7 for 3 and above, down to 2 for -2
// and below.
int LogPriorityOfSeverity(int severity);

// One flushed message as handed to each sink.
struct LogSinkEntry {
  int severity;
  const char* full_filename;
  const char* base_filename;
  int line;
  const struct tm* tm_time;  // local time of the flush
  const char* message;       // the text without the "base:line " prefix
  size_t message_len;
};

class LogSink {
 public:
  virtual ~LogSink();
  virtual void Send(const LogSinkEntry& entry) = 0;
  virtual void WaitUntilDelivered();
};

// The library registers no sink; these are for embedders and tests. A sink
// must stay alive until it is removed.
void AddLogSink(LogSink* sink);
void RemoveLogSink(LogSink* sink);

class LogMessage {
 public:
  LogMessage(const char* file, int line, const char* tag, int severity);
  LogMessage(const char* file, int line, int severity);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  // Writes the message when its severity is above ERROR and aborts when it is
  // exactly FATAL.
  ~LogMessage();

  // Starts a FATAL message; shared by every check site so that a check costs
  // one call here and one call to FlushAndAbort.
  static LogMessage StartFatal(const char* file, int line, const char* tag);

  std::ostream& stream() { return stream_; }

  void Flush();
  [[noreturn]] void FlushAndAbort();

  // Appends ": <errno text> [<errno>]" of the errno saved at the start.
  void set_append_errno(bool on) { append_errno_ = on; }
  // Collects the flushed line into `lines` instead of writing it anywhere.
  void set_lines_target(std::vector<std::string>* lines) { lines_target_ = lines; }
  // Also stores the flushed text (without prefix) into `text`.
  void set_text_target(std::string* text) { text_target_ = text; }

  const char* base_name() const { return base_name_; }
  int severity() const { return severity_; }

 private:
  void NotifySinks(const std::string& text);

  const char* file_;
  const char* base_name_;
  int line_;
  std::string tag_;
  std::ostringstream stream_;
  int severity_;
  int saved_errno_;
  bool append_errno_ = false;
  std::vector<std::string>* lines_target_ = nullptr;
  std::string* text_target_ = nullptr;
};

// The fatal message of a failed check or LOG(FATAL): its destructor flushes and
// aborts, and is known not to return.
class LogMessageFatal {
 public:
  LogMessageFatal(const char* file, int line, const char* tag)
      : message_(LogMessage::StartFatal(file, line, tag)) {}
  LogMessageFatal(const LogMessageFatal&) = delete;
  LogMessageFatal& operator=(const LogMessageFatal&) = delete;
  [[noreturn]] ~LogMessageFatal();
  std::ostream& stream() { return message_.stream(); }

 private:
  LogMessage message_;
};

// Turns a stream expression into void so it fits the ?: and if/else of macros.
struct LogMessageVoidify {
  void operator&(std::ostream&) {}
};

// The text of an error number, at most 99 characters. errno is unchanged
// whenever the text came from the platform.
std::string ErrnoDescription(int error_number);

// Raw logger for code that must not allocate or lock: formats into a stack
// buffer of 1024 bytes and writes it to standard error with one write call.
// Severity 2 and lower do nothing; severity 3 aborts after writing.
void LogRaw(int severity, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define VZD_LOG_PREDICT_TRUE(x) __builtin_expect(!!(x), 1)

#define LOG(severity) VZD_LOG_##severity
#define VZD_LOG_INFO ::LogMessage(__FILE__, __LINE__, ::kLogTag, ::base_logging::INFO).stream()
#define VZD_LOG_WARNING ::LogMessage(__FILE__, __LINE__, ::kLogTag, ::base_logging::WARNING).stream()
#define VZD_LOG_ERROR ::LogMessage(__FILE__, __LINE__, ::kLogTag, ::base_logging::ERROR).stream()
#define VZD_LOG_FATAL ::LogMessageFatal(__FILE__, __LINE__, ::kLogTag).stream()
#define VLOG(level) ::LogMessage(__FILE__, __LINE__, ::kLogTag, -(level)).stream()
#define LOG_IF(severity, condition) \
  !(condition) ? (void)0 : ::LogMessageVoidify() & LOG(severity)

// A failed check streams "Check failed: <condition> " and whatever the site
// adds, then aborts.
#define CHECK_AT(file, line, condition)                        \
  VZD_LOG_PREDICT_TRUE(condition)                              \
  ? (void)0                                                    \
  : ::LogMessageVoidify() &                                    \
        ::LogMessageFatal(file, line, ::kLogTag).stream()      \
            << "Check failed: " #condition " "

// The operands pass through one more macro level so that macros inside them
// (NULL, say) appear expanded in the check text.
#define VZD_CHECK_OP_AT_(file, line, a, op, b)                 \
  VZD_LOG_PREDICT_TRUE((a)op(b))                               \
  ? (void)0                                                    \
  : ::LogMessageVoidify() &                                    \
        ::LogMessageFatal(file, line, ::kLogTag).stream()      \
            << "Check failed: " #a " " #op " " #b " "
#define CHECK_OP_AT(file, line, a, op, b) VZD_CHECK_OP_AT_(file, line, a, op, b)

#define CHECK(condition) CHECK_AT(__FILE__, __LINE__, condition)
#define CHECK_EQ(a, b) CHECK_OP_AT(__FILE__, __LINE__, a, ==, b)
#define CHECK_NE(a, b) CHECK_OP_AT(__FILE__, __LINE__, a, !=, b)
#define CHECK_LT(a, b) CHECK_OP_AT(__FILE__, __LINE__, a, <, b)
#define CHECK_LE(a, b) CHECK_OP_AT(__FILE__, __LINE__, a, <=, b)
#define CHECK_GT(a, b) CHECK_OP_AT(__FILE__, __LINE__, a, >, b)
#define CHECK_GE(a, b) CHECK_OP_AT(__FILE__, __LINE__, a, >=, b)
#define CHECK_EQ_AT(file, line, a, b) CHECK_OP_AT(file, line, a, ==, b)
#define CHECK_NE_AT(file, line, a, b) CHECK_OP_AT(file, line, a, !=, b)
#define CHECK_LT_AT(file, line, a, b) CHECK_OP_AT(file, line, a, <, b)
#define CHECK_LE_AT(file, line, a, b) CHECK_OP_AT(file, line, a, <=, b)
#define CHECK_GT_AT(file, line, a, b) CHECK_OP_AT(file, line, a, >, b)
#define CHECK_GE_AT(file, line, a, b) CHECK_OP_AT(file, line, a, >=, b)

// Debug-only checks: compiled (but never evaluated) in release builds.
#ifdef NDEBUG
#define DCHECK(condition) \
  while (false) CHECK(condition)
#define DCHECK_OP_(a, op, b) \
  while (false) CHECK_OP_AT(__FILE__, __LINE__, a, op, b)
#else
#define DCHECK(condition) CHECK(condition)
#define DCHECK_OP_(a, op, b) CHECK_OP_AT(__FILE__, __LINE__, a, op, b)
#endif
#define DCHECK_EQ(a, b) DCHECK_OP_(a, ==, b)
#define DCHECK_NE(a, b) DCHECK_OP_(a, !=, b)
#define DCHECK_LT(a, b) DCHECK_OP_(a, <, b)
#define DCHECK_LE(a, b) DCHECK_OP_(a, <=, b)
#define DCHECK_GT(a, b) DCHECK_OP_(a, >, b)
#define DCHECK_GE(a, b) DCHECK_OP_(a, >=, b)

// The raw check of allocation-free code: "Check <condition> failed: <message>".
#define RAW_CHECK_AT(file, line, condition, message)                          \
  do {                                                                        \
    if (!VZD_LOG_PREDICT_TRUE(condition)) {                                   \
      ::LogRaw(::base_logging::FATAL, file, line, "Check %s failed: %s",      \
               #condition, message);                                          \
    }                                                                         \
  } while (0)
#define RAW_CHECK(condition, message) \
  RAW_CHECK_AT(__FILE__, __LINE__, condition, message)
#define RAW_LOG(severity, ...) \
  ::LogRaw(::base_logging::severity, __FILE__, __LINE__, __VA_ARGS__)

#endif  // VZD_BASE_LOGGING_H_
