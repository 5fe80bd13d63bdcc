#include "flisk/jni/core/string-util/stop_words.h"

#include <string.h>

namespace flisk {
namespace {

#include "flisk/jni/core/string-util/stop_word_table.inc"

constexpr size_t kStopWordCount = sizeof(kStopWords) / sizeof(kStopWords[0]);

}  // namespace

const StopWordEntry* StopWordTable(size_t* size) {
  *size = kStopWordCount;
  return kStopWords;
}

bool IsStopWord(const char* word, int language) {
  // The first entry of the word, by binary search.
  size_t lo = 0, hi = kStopWordCount;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (strcmp(kStopWords[mid].word, word) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // Every entry of the word counts, whichever the search met first.
  for (size_t i = lo; i < kStopWordCount && strcmp(kStopWords[i].word, word) == 0; ++i) {
    if (kStopWords[i].language == kAllLanguagesStopWords || kStopWords[i].language == language) {
      return true;
    }
  }
  return false;
}

}  // namespace flisk
