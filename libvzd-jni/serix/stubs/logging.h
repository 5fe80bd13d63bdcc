// Log messages of the message runtime. The runtime has its own handler, which
// writes every level to the platform log and to standard error; FATAL aborts.
// Tests and tools may put another handler in its place.
#ifndef SERIX_STUBS_LOGGING_H_
#define SERIX_STUBS_LOGGING_H_

#include <string>

namespace zentrik {
namespace serix {

enum LogLevel {
  LOGLEVEL_INFO = 0,
  LOGLEVEL_WARNING = 1,
  LOGLEVEL_ERROR = 2,
  LOGLEVEL_FATAL = 3,
};

namespace internal {

class RuntimeLogFinisher;

// One message: level, source component, line and the text appended to it.
class RuntimeLogMessage {
 public:
  RuntimeLogMessage(LogLevel level, const char* file, int line);

  RuntimeLogMessage& operator<<(const std::string& value);
  RuntimeLogMessage& operator<<(const char* value);
  RuntimeLogMessage& operator<<(char value);
  RuntimeLogMessage& operator<<(int value);
  RuntimeLogMessage& operator<<(unsigned int value);
  RuntimeLogMessage& operator<<(long value);
  RuntimeLogMessage& operator<<(unsigned long value);
  RuntimeLogMessage& operator<<(long long value);
  RuntimeLogMessage& operator<<(unsigned long long value);

 private:
  friend class RuntimeLogFinisher;
  void Finish();

  LogLevel level_;
  const char* file_;
  int line_;
  std::string message_;
};

// `RuntimeLogFinisher() = message` hands a composed message to the handler.
class RuntimeLogFinisher {
 public:
  void operator=(RuntimeLogMessage& message) { message.Finish(); }
};

using RuntimeLogHandler = void (*)(LogLevel level, const char* file, int line,
                                   const std::string& message);

// The default handler: "[libserix LEVEL file:line] text" to the platform log
// (tag "libserix-native") and to standard error.
void DefaultRuntimeLogHandler(LogLevel level, const char* file, int line,
                              const std::string& message);

// Installs `handler` in place of the one in use, which it returns; null goes
// back to the default. A FATAL message still aborts after the handler.
// Nothing in the runtime or the libraries installs one.
RuntimeLogHandler SetRuntimeLogHandler(RuntimeLogHandler handler);

}  // namespace internal
}  // namespace serix
}  // namespace zentrik

#define SERIX_LOG(LEVEL, FILE, LINE)                 \
  ::zentrik::serix::internal::RuntimeLogFinisher() = \
      ::zentrik::serix::internal::RuntimeLogMessage( \
          ::zentrik::serix::LOGLEVEL_##LEVEL, FILE, LINE)

// A failed runtime check: a FATAL message starting with the given text
// ("CHECK failed: ..."), to which more may be appended.
#define SERIX_CHECK(CONDITION, FILE, LINE, TEXT) \
  if (CONDITION) {                               \
  } else                                         \
    SERIX_LOG(FATAL, FILE, LINE) << TEXT

#endif  // SERIX_STUBS_LOGGING_H_
