/*
 * Formats into a stack buffer first and goes to the heap only when the text is too long for it.
 */
#include "ovra/strings/stringprintf.h"

#include <stdio.h>

#include <memory>

void StringAppendFormatV(std::string* out, const char* format, va_list args) {
  char space[1024];
  va_list copy;
  // vsnprintf uses up the list it is given, so each pass works on a copy of args.
  va_copy(copy, args);
  const int result = vsnprintf(space, sizeof(space), format, copy);
  va_end(copy);
  if (result < 0) return;
  if (static_cast<size_t>(result) < sizeof(space)) {
    out->append(space, static_cast<size_t>(result));
    return;
  }
  // The result leaves out the terminating zero: 1024 characters miss the stack buffer and need
  // 1025 bytes.
  const size_t size = static_cast<size_t>(result) + 1;
  std::unique_ptr<char[]> buf(new char[size]);
  va_copy(copy, args);
  const int again = vsnprintf(buf.get(), size, format, copy);
  va_end(copy);
  if (again >= 0 && static_cast<size_t>(again) < size) out->append(buf.get(), static_cast<size_t>(again));
}

std::string StringFormat(const char* format, ...) {
  std::string out;
  va_list ap;
  va_start(ap, format);
  StringAppendFormatV(&out, format, ap);
  va_end(ap);
  return out;
}

void StringAppendFormat(std::string* out, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  StringAppendFormatV(out, format, ap);
  va_end(ap);
}
