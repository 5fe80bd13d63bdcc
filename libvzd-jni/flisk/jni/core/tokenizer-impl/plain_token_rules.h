// The composite forms that word-based tokenizers keep whole: dotted and
// spaced abbreviations, an apostrophe between letters, and trailing "$", "%"
// and "+". Each measures bytes from a position p inside [p, end).
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_PLAIN_TOKEN_RULES_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_PLAIN_TOKEN_RULES_H_

#include <stddef.h>

#include "util/utf8/rune.h"

namespace flisk {

inline bool IsAsciiLetter(char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }

// The length of an abbreviation starting at s ('U.S.A.', 'e.g.', 'A B C'),
// 0 when there is none; only lengths of 3 or more count as abbreviations.
// s must start with an ASCII letter followed by " " or "." and at least 3
// bytes must remain.
size_t AbbreviationLength(const char* s, const char* end);

// Whether an abbreviation may start at s: at least 3 bytes, an ASCII letter,
// then " " or ".".
bool MayStartAbbreviation(const char* s, const char* end);

// 3 for a letter, "'" and a letter at p; 5 for a letter, U+2019 and a letter;
// otherwise 0.
size_t ApostropheLength(const char* p, const char* end);

// How many bytes of the suffix character c ("$", "%" or "+", k bytes long) at
// p belong to the token before it.
size_t SuffixLength(const char* p, const char* end, Rune c, int k);

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_PLAIN_TOKEN_RULES_H_
