// Unicode text helpers: lowercase mapping of code points and scanning for
// interchange-valid UTF-8.
//
// Interchange-valid: well-formed UTF-8 of the characters U+0009, U+000A,
// U+000C, U+000D, U+0020-U+007E, U+00A0-U+D7FF, U+E000-U+FDCF, U+FDF0-U+FFFD
// and U+X0000-U+XFFFD of the planes 1 to 16. Other controls, surrogates,
// noncharacters, overlong forms and truncated sequences are invalid.
#ifndef VZD_UTIL_UTF8_UNILIB_H_
#define VZD_UTIL_UTF8_UNILIB_H_

#include <stddef.h>
#include <stdint.h>

#include "util/utf8/rune.h"

// The simple lowercase mapping of Unicode 6.3; other runes are unchanged.
Rune ToLowerRune(Rune rune);

// The last record of a table sorted by its first field whose first field is
// not above `rune`, or null. Records are `width` int32 values each.
const int32_t* FindRangeEntry(Rune rune, const int32_t* table, int records, int width);

// The length of the longest prefix made of interchange-valid characters.
size_t SpanInterchangeValidUtf8(const char* bytes, size_t n);
bool IsInterchangeValidUtf8(const char* bytes, size_t n);

// Replaces each invalid character (or, where no character decodes, each bad
// byte) with one space, in place; returns the new length.
size_t ReplaceInvalidUtf8WithSpaces(char* buffer, size_t n);

// The counts of the lowercase tables, for tests.
struct LowercaseTableCounts {
  int ranges;
  int alternating;
  int singles;
  int mapped;
};
LowercaseTableCounts GetLowercaseTableCounts();

#endif  // VZD_UTIL_UTF8_UNILIB_H_
