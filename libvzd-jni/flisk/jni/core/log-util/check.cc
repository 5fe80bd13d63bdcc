/*
 * Ends the process after logging a failed check, and renders compared values as text for its
 * message. Both failure functions pass their variadic arguments to one helper, which logs the
 * condition, then the optional message, and aborts.
 */
#include "flisk/jni/core/log-util/check.h"

#include <stdarg.h>
#include <stdlib.h>

#include "flisk/jni/core/log-util/logger.h"

namespace flisk {
namespace {

[[noreturn]] void CheckFailV(const char* file, int line, const char* condition,
                             const char* format, va_list args) {
  Log(kLogError, kCheckFailTag, "File %s line %d: %s", file, line, condition);
  // A check without a message passes a null format, and args is then left unread.
  if (format != nullptr) LogV(kLogError, kCheckFailTag, format, args);
  abort();
}

}  // namespace

void CheckFail(const char* file, int line, const char* condition,
               const char* format, ...) {
  va_list args;
  va_start(args, format);
  // This call does not return, so no va_end follows it.
  CheckFailV(file, line, condition, format, args);
}

void CheckOpFail(const char* file, int line, const char* condition,
                 const std::string& left, const std::string& right,
                 const char* format, ...) {
  std::string text;
  // Comparing 5 <= 3 as a and b gives "(a) <= (b) failed: 5 vs 3".
  StringPrintf(&text, "%s failed: %s vs %s", condition, left.c_str(),
               right.c_str());
  va_list args;
  va_start(args, format);
  CheckFailV(file, line, text.c_str(), format, args);
}

std::string CheckSignedText(long long value) {
  std::string text;
  StringPrintf(&text, "%lld", value);
  return text;
}

std::string CheckUnsignedText(unsigned long long value) {
  std::string text;
  StringPrintf(&text, "%llu", value);
  return text;
}

std::string CheckPointerText(const void* value) {
  std::string text;
  StringPrintf(&text, "%p", value);
  return text;
}

}  // namespace flisk
