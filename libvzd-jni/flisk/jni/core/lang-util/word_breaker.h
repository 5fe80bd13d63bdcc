// The built-in rule-based word breaker and the form of its results.
#ifndef FLISK_JNI_CORE_LANG_UTIL_WORD_BREAKER_H_
#define FLISK_JNI_CORE_LANG_UTIL_WORD_BREAKER_H_

#include <cstddef>
#include <cstdint>

namespace flisk {

// A word breaker: splits text[0, length) into words and returns their count.
// When `bounds` is not null and there is at least one word, *bounds receives
// a malloc'ed array of 2 * count values, pair k being (gap, length): the gap
// of the first word is its start offset, that of a later word its start minus
// the previous word's end; length is the word's length in bytes. The caller
// frees it with free(). Extension libraries export entries of this shape.
using BreakIntoWordsEntry = int64_t (*)(const char* text, size_t length, uint32_t** bounds);
// The older shape: the same, but every gap and length is one byte.
using ByteBoundsBreakIntoWordsEntry = int64_t (*)(const char* text, size_t length,
                                                  uint8_t** bounds);

// Every CJK character is a word; other words are runs of word characters,
// extended by the word characters that follow a CJK character. Everything
// else separates words. Text that is not valid UTF-8, or that holds U+FFFD,
// gives 0 words (logged), as does a null or empty text or one of 4 GiB or
// more (its bounds would not fit).
int64_t BuiltinBreakIntoWords(const char* text, size_t length, uint32_t** bounds);

}  // namespace flisk

#endif  // FLISK_JNI_CORE_LANG_UTIL_WORD_BREAKER_H_
