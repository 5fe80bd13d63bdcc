// UTF-8 lowercasing of token text.
#ifndef FLISK_JNI_CORE_STRING_UTIL_UTF8_LOWERCASE_H_
#define FLISK_JNI_CORE_STRING_UTIL_UTF8_LOWERCASE_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "util/utf8/rune.h"

namespace flisk {

// Appends bytes[0, length) lowercased to `out`: ASCII through tolower, every
// other character as the UTF-8 of its simple lowercase (a malformed sequence
// becomes U+FFFD).
void AppendLowercasedUtf8(const char* bytes, size_t length, std::string* out);

// Appends the lowercase code points of the NUL-terminated `text` to `runes`;
// a character that decodes as U+FFFD ends the walk and is not appended.
void ToLowerRunes(const char* text, std::vector<Rune>* runes);

}  // namespace flisk

#endif  // FLISK_JNI_CORE_STRING_UTIL_UTF8_LOWERCASE_H_
