// Decimal text of numbers and integer parsing with overflow detection.
#ifndef VZD_OVRA_STRINGS_NUMBERS_H_
#define VZD_OVRA_STRINGS_NUMBERS_H_

#include <stdint.h>

#include <string>

#include "ovra/strings/stringpiece.h"

// Buffer sizes that always suffice for the formatters below.
constexpr int kFastInt32BufferSize = 12;
constexpr int kFastInt64BufferSize = 21;
constexpr int kFormatDoubleBufferSize = 32;

// Write the decimal text and a zero byte; return a pointer to the zero byte.
char* FormatUInt32ToBuffer(uint32_t value, char* buffer);
char* FormatInt32ToBuffer(int32_t value, char* buffer);
char* FormatUInt64ToBuffer(uint64_t value, char* buffer);
char* FormatInt64ToBuffer(int64_t value, char* buffer);

// The shortest of the 15- and 17-digit "%g" forms that reads back exactly.
// Returns the buffer (32 bytes).
char* FormatDouble(char* buffer, double value);


// Parse the whole piece (white space at both ends is allowed). Base 0 picks
// 16 for "0x", 8 for a leading "0", else 10; otherwise 2 to 36. On overflow
// *out is the nearer limit and the result false; on a bad digit *out holds
// the value so far and the result is false.
bool SafeParseInt32(StringPiece text, int32_t* out, int base);
bool SafeParseInt64(StringPiece text, int64_t* out, int base);

// strtol clamped to 32 bits; errno is ERANGE when clamped, else unchanged.
int32_t StrToInt32Clamped(const char* text, char** end, int base);

#endif  // VZD_OVRA_STRINGS_NUMBERS_H_
