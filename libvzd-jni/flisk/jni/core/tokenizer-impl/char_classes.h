// The character classes of the tokenizers and the word breaker (Unicode 6.3).
// Code points outside U+0000-U+2FFFF and U+E0000-U+E01FF are in no class.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_CHAR_CLASSES_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_CHAR_CLASSES_H_

#include "util/utf8/rune.h"

namespace flisk {

// Letters, marks and numbers (general categories L, M, N), and & * _ U+200C
// U+200D U+309B U+309C U+30A0 U+FF06 U+FF0B U+FF3F.
bool IsWordChar(Rune c);

// Hangul, kana, bopomofo, CJK ideographs and their compatibility forms
// (from U+1100 up).
bool IsCjkChar(Rune c);

// U+0E01-U+0E3A and U+0E3F-U+0E5B.
bool IsThaiChar(Rune c);

// A word character or a CJK character.
inline bool IsWordStart(Rune c) { return IsWordChar(c) || IsCjkChar(c); }

// A CJK character, or a Thai character while thai_segmentation is on.
bool IsSegmentable(Rune c);

// A code point below 128 for which isspace holds.
bool IsAsciiSpace(Rune c);

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_CHAR_CLASSES_H_
