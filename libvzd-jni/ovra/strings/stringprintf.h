// printf-style formatting into strings.
#ifndef VZD_OVRA_STRINGS_STRINGPRINTF_H_
#define VZD_OVRA_STRINGS_STRINGPRINTF_H_

#include <stdarg.h>

#include <string>

// The attribute lets the compiler check arguments against the format; its numbers are the 1-based
// positions of the format and of the first variable argument.
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
void StringAppendFormat(std::string* out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Appends nothing when formatting fails.
void StringAppendFormatV(std::string* out, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

#endif  // VZD_OVRA_STRINGS_STRINGPRINTF_H_
