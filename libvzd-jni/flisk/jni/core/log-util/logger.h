// The indexing library's own small logger: printf-style messages to the
// platform log under the tag "Flisk", optionally echoed to standard error.
#ifndef FLISK_JNI_CORE_LOG_UTIL_LOGGER_H_
#define FLISK_JNI_CORE_LOG_UTIL_LOGGER_H_

#include <stdarg.h>

#include <string>

namespace flisk {

// Platform log priorities. The library logs timings at kLogDebug,
// recoverable problems at kLogWarning and errors at kLogError.
enum LogPriority {
  kLogVerbose = 2,
  kLogDebug = 3,
  kLogInfo = 4,
  kLogWarning = 5,
  kLogError = 6,
  kLogFatal = 7,
};

// The tag used when a call passes no tag.
constexpr char kDefaultLogTag[] = "Flisk";

// Whether a message of this priority is written; test it before formatting.
bool LogEnabled(int priority);

// Writes one message. A null tag means kDefaultLogTag, echoed to standard
// error only when the process-wide echo setting is on; an explicit tag is
// always echoed. Returns the platform log's result, or when echoing the result
// of writing the final newline to standard error.
int Log(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int LogV(int priority, const char* tag, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Appends the formatted text to `out`.
void StringPrintf(std::string* out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void StringPrintfV(std::string* out, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

// Monotonic clock in seconds; a failing clock is a fatal check.
double NowSeconds();

}  // namespace flisk

#endif  // FLISK_JNI_CORE_LOG_UTIL_LOGGER_H_
