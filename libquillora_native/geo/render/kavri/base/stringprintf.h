// printf-style formatting into std::string, used to build most engine texts.
#ifndef GEO_RENDER_KAVRI_BASE_STRINGPRINTF_H_
#define GEO_RENDER_KAVRI_BASE_STRINGPRINTF_H_

#include <cstdarg>
#include <string>

// Returns the formatted text.
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the formatted text to `out`.
void StringAppendF(std::string* out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Appends the formatted text to `out`. Texts below 1024 bytes are formatted on
// the stack; a format that cannot be processed appends nothing.
void StringAppendV(std::string* out, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

#endif  // GEO_RENDER_KAVRI_BASE_STRINGPRINTF_H_
