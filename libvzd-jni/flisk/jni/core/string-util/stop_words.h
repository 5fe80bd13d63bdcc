// The stop-word table of the tokenizers.
#ifndef FLISK_JNI_CORE_STRING_UTIL_STOP_WORDS_H_
#define FLISK_JNI_CORE_STRING_UTIL_STOP_WORDS_H_

#include <stddef.h>
#include <stdint.h>

namespace flisk {

// The language code whose stop words hold for every language.
constexpr int kAllLanguagesStopWords = 26;

struct StopWordEntry {
  const char* word;  // lowercase UTF-8, NUL-terminated
  uint8_t language;
};

// Whether the NUL-terminated lowercase `word` is a stop word of `language`:
// it is listed under kAllLanguagesStopWords or under `language`.
bool IsStopWord(const char* word, int language);

// The table, sorted by the words' bytes and, for one word, by language.
const StopWordEntry* StopWordTable(size_t* size);

}  // namespace flisk

#endif  // FLISK_JNI_CORE_STRING_UTIL_STOP_WORDS_H_
