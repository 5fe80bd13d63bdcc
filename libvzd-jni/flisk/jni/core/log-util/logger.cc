/*
 * Sends printf-style messages to the platform log and, where echoing applies, a second time to
 * standard error; it also appends formatted text to strings and reads the clock. Log only wraps
 * LogV, which does the work. A clock failure goes to the fatal checks, which in turn log through
 * LogV here.
 */
#include "flisk/jni/core/log-util/logger.h"

#include <stdio.h>
#include <sys/time.h>
#include <time.h>

#include "flisk/jni/core/log-util/check.h"
#include "orvane/log.h"

namespace flisk {
namespace {

// Process-wide settings; nothing in the library changes them.
const int kMinimumPriority = kLogVerbose;
const bool kEchoDefaultTag = false;

// The letter's index is the priority minus 2: kLogWarning, 5, takes index 3, 'W'. kLogFatal, 7,
// lies past the table and gets 'U'.
char PriorityLetter(int priority) {
  static const char kLetters[] = "VDUWE";
  if (priority >= kLogVerbose && priority <= kLogError) {
    return kLetters[priority - kLogVerbose];
  }
  return 'U';
}

}  // namespace

bool LogEnabled(int priority) { return priority >= kMinimumPriority; }

int Log(int priority, const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = LogV(priority, tag, format, args);
  va_end(args);
  return result;
}

int LogV(int priority, const char* tag, const char* format, va_list args) {
  bool echo = true;
  if (tag == nullptr) {
    tag = kDefaultLogTag;
    echo = kEchoDefaultTag;
  }
  // Formatting uses up a va_list, and args may be needed again for the echo, so each pass works on
  // its own copy.
  va_list platform_args;
  va_copy(platform_args, args);
  int result = __orvane_log_vprint(priority, tag, format, platform_args);
  va_end(platform_args);
  if (!echo) return result;

  struct timeval now;
  gettimeofday(&now, nullptr);
  fprintf(stderr, "%c(%s) %.3f: ", PriorityLetter(priority), tag,
          now.tv_sec + now.tv_usec / 1e6);
  va_list echo_args;
  va_copy(echo_args, args);
  vfprintf(stderr, format, echo_args);
  va_end(echo_args);
  return fprintf(stderr, "\n");
}

void StringPrintf(std::string* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  StringPrintfV(out, format, args);
  va_end(args);
}

void StringPrintfV(std::string* out, const char* format, va_list args) {
  va_list measure_args;
  va_copy(measure_args, args);
  // With no buffer this only measures; the length excludes the closing NUL.
  int length = vsnprintf(nullptr, 0, format, measure_args);
  va_end(measure_args);
  // A formatting error leaves the string as it was.
  if (length < 0) return;
  size_t old_size = out->size();
  // The extra byte holds the NUL that vsnprintf writes, and the last resize drops it: appending
  // "123" to "ab" goes from size 2 to 6, then to 5.
  out->resize(old_size + length + 1);
  va_list format_args;
  va_copy(format_args, args);
  vsnprintf(&(*out)[old_size], length + 1, format, format_args);
  va_end(format_args);
  out->resize(old_size + length);
}

double NowSeconds() {
  struct timespec ts;
  int rc = clock_gettime(CLOCK_MONOTONIC, &ts);
  if (rc != 0) {
    CheckOpFail(__FILE__, __LINE__, "(clock_gettime(1, &ts)) == (0)",
                CheckValueText(rc), CheckValueText(0), nullptr);
  }
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

}  // namespace flisk
