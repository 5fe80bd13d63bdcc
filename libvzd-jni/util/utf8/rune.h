// UTF-8 characters (runes): decoding, encoding and completeness tests.
#ifndef VZD_UTIL_UTF8_RUNE_H_
#define VZD_UTIL_UTF8_RUNE_H_

#include <stdint.h>

using Rune = int32_t;

constexpr Rune kRuneError = 0xFFFD;
constexpr Rune kRuneMax = 0x10FFFF;
constexpr int kUtfMax = 4;  // bytes of the longest character

// Decodes one character from bytes known to hold it; returns the bytes used
// (1 to 4). Overlong forms, code points above U+10FFFF and stray bytes give
// U+FFFD and 1. Surrogates are accepted.
int DecodeRune(Rune* rune, const char* bytes);

// As DecodeRune, reading at most n bytes. A character cut off by the end
// gives U+FFFD and 0 bytes used; so does n <= 0.
int DecodeRuneBounded(Rune* rune, const char* bytes, int n);

// DecodeRuneBounded, true unless it produced an error (a really encoded
// U+FFFD, 3 bytes long, counts as success).
bool DecodeRuneChecked(const char* bytes, int n, Rune* rune, int* length);

// Writes the UTF-8 form of the rune and returns its length (1 to 4). Runes
// above U+10FFFF and negative ones are written as U+FFFD.
int EncodeRune(char* bytes, Rune rune);

// Whether n bytes hold a complete character as far as the lead byte tells.
bool IsFullRune(const char* bytes, int n);

// The number of characters in at most n bytes, stopping before a zero byte and
// before an incomplete character at the end.
int CountRunesBounded(const char* bytes, int n);

#endif  // VZD_UTIL_UTF8_RUNE_H_
