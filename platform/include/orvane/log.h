// The Orvane platform log interface.
#ifndef ORVANE_LOG_H_
#define ORVANE_LOG_H_

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum OrvaneLogPriority {
  ORVANE_LOG_UNKNOWN = 0,
  ORVANE_LOG_DEFAULT = 1,
  ORVANE_LOG_VERBOSE = 2,
  ORVANE_LOG_DEBUG = 3,
  ORVANE_LOG_INFO = 4,
  ORVANE_LOG_WARN = 5,
  ORVANE_LOG_ERROR = 6,
  ORVANE_LOG_FATAL = 7,
  ORVANE_LOG_SILENT = 8,
} OrvaneLogPriority;

// Each returns the number of bytes of text written, or a negative value when
// the tag or text is missing.
int __orvane_log_write(int prio, const char* tag, const char* text);
int __orvane_log_print(int prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
int __orvane_log_vprint(int prio, const char* tag, const char* fmt, va_list ap)
    __attribute__((format(printf, 3, 0)));

#ifdef __cplusplus
}
#endif

#endif  // ORVANE_LOG_H_
