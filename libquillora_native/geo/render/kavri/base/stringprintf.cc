/*
 * Formats printf-style text onto the end of a std::string. The two variadic functions pass their
 * arguments to StringAppendV, which tries a stack buffer and formats a second time on the heap
 * when the text does not fit.
 */
#include "geo/render/kavri/base/stringprintf.h"

#include <cstdio>
#include <memory>

void StringAppendV(std::string* out, const char* format, va_list args) {
  char stack_buffer[1024];
  va_list copy;
  // Formatting uses up a va_list, so each pass works on a copy and args stays usable for the
  // second.
  va_copy(copy, args);
  int result = std::vsnprintf(stack_buffer, sizeof(stack_buffer), format, copy);
  va_end(copy);
  if (result < 0) return;  // encoding error
  // The result leaves out the ending zero: 1023 still fits, while 1024 needs a heap buffer of 1025
  // bytes.
  if (result < static_cast<int>(sizeof(stack_buffer))) {
    out->append(stack_buffer, static_cast<size_t>(result));
    return;
  }
  const size_t size = static_cast<size_t>(result) + 1;
  std::unique_ptr<char[]> heap_buffer(new char[size]);
  va_copy(copy, args);
  int second = std::vsnprintf(heap_buffer.get(), size, format, copy);
  va_end(copy);
  if (second >= 0 && second <= result) out->append(heap_buffer.get(), static_cast<size_t>(second));
}

void StringAppendF(std::string* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  StringAppendV(out, format, args);
  va_end(args);
}

std::string StringPrintf(const char* format, ...) {
  std::string result;
  va_list args;
  va_start(args, format);
  StringAppendV(&result, format, args);
  va_end(args);
  return result;
}
