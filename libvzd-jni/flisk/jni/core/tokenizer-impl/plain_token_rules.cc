/*
 * Measures, in bytes, how much text at a position belongs to one token although it holds spaces,
 * dots, apostrophes or signs. Nothing is stored between calls, and a length of 0 means that the
 * form was not found there.
 */
#include "flisk/jni/core/tokenizer-impl/plain_token_rules.h"

#include "flisk/jni/core/tokenizer-impl/char_classes.h"

namespace flisk {
namespace {

// Length 0 marks the end and nothing else, because a failed decode is raised to one byte of
// kRuneError.
Rune CharAt(const char* p, const char* end, int* length) {
  if (p >= end) {
    *length = 0;
    return 0;
  }
  Rune c;
  ptrdiff_t remaining = end - p;
  *length = DecodeRuneBounded(&c, p, remaining > kUtfMax ? kUtfMax : static_cast<int>(remaining));
  if (*length == 0) {
    *length = 1;
    c = kRuneError;
  }
  return c;
}

// An ASCII space (isspace), "," or ";": what may follow a dotted abbreviation.
bool IsSpaceCommaSemicolon(char b) {
  return IsAsciiSpace(static_cast<unsigned char>(b)) || b == ',' || b == ';';
}

// Takes letters that stand alone: "A B C" gives 5 and "A B CD" gives 3. "A BC" falls back to 1,
// just the first letter.
size_t SpacedAbbreviationLength(const char* s, size_t size) {
  for (size_t p = 2;; p += 2) {
    if (p >= size || !IsAsciiLetter(s[p])) return p - 1;
    if (p == size - 1) return size;
    if (s[p + 1] == ' ') continue;
    return (s[p + 1] == ',' || s[p + 1] == ';') ? p + 1 : p - 1;
  }
}

// "U.S.A." gives 6 and "U.S.A" gives 5, as the last dot may be missing. "a.bc" gives 0, because a
// second letter follows the b directly.
size_t DottedAbbreviationLength(const char* s, size_t size) {
  size_t p = 2;
  while (p + 1 < size && IsAsciiLetter(s[p]) && s[p + 1] == '.') p += 2;
  if (p >= size) return p;
  if (IsSpaceCommaSemicolon(s[p])) return p;
  if (!IsAsciiLetter(s[p])) return 0;
  if (p + 1 >= size) return p + 1;
  if (IsSpaceCommaSemicolon(s[p + 1])) return p + 1;
  return 0;
}

}  // namespace

bool MayStartAbbreviation(const char* s, const char* end) {
  return end - s >= 3 && IsAsciiLetter(s[0]) && (s[1] == ' ' || s[1] == '.');
}

size_t AbbreviationLength(const char* s, const char* end) {
  if (!MayStartAbbreviation(s, end)) return 0;
  size_t size = end - s;
  return s[1] == ' ' ? SpacedAbbreviationLength(s, size) : DottedAbbreviationLength(s, size);
}

size_t ApostropheLength(const char* p, const char* end) {
  ptrdiff_t remaining = end - p;
  if (remaining >= 3 && IsAsciiLetter(p[0]) && p[1] == '\'' && IsAsciiLetter(p[2])) return 3;
  // The second form needs five bytes: a letter, the three bytes of U+2019 and a letter.
  if (remaining <= 4) return 0;
  if (IsAsciiLetter(p[0]) && static_cast<unsigned char>(p[1]) == 0xE2 &&
      static_cast<unsigned char>(p[2]) == 0x80 && static_cast<unsigned char>(p[3]) == 0x99 &&
      IsAsciiLetter(p[4])) {
    return 5;
  }
  return 0;
}

size_t SuffixLength(const char* p, const char* end, Rune c, int k) {
  if (c == '+') {
    const char* q = p;
    while (q < end && *q == '+') ++q;
    int length;
    Rune next = CharAt(q, end, &length);
    // CJK is tested first because ideographs are word characters too. "++" before a space or an
    // ideograph gives 2, before a Latin letter 0.
    if (length == 0 || IsCjkChar(next) || !IsWordChar(next)) return q - p;
    return 0;
  }
  const char* q = p + k;
  int length;
  Rune next = CharAt(q, end, &length);
  if (length == 0) return k;
  switch (next) {
    case ' ': case '"': case '(': case ')': case ',': case '.': case ':': case ';': case '[': case ']':
      return k;
    default:
      return IsCjkChar(next) ? k : 0;
  }
}

}  // namespace flisk
