/*
 * Stores an error code with a printf-style message, replacing any text set before.
 */
#include "util/geometry/spherix_error.h"

#include <cstdarg>

#include "ovra/strings/stringprintf.h"

void SpherixError::Init(Code code, const char* format, ...) {
  code_ = code;
  text_.clear();
  va_list ap;
  va_start(ap, format);
  StringAppendFormatV(&text_, format, ap);
  va_end(ap);
}
