#include "flisk/jni/core/lang-util/word_breaker.h"

#include <cstdlib>
#include <limits>
#include <vector>

#include "flisk/jni/core/log-util/check.h"
#include "flisk/jni/core/log-util/logger.h"
#include "flisk/jni/core/tokenizer-impl/char_classes.h"
#include "util/utf8/rune.h"

namespace flisk {

int64_t BuiltinBreakIntoWords(const char* text, size_t length, uint32_t** bounds) {
  if (bounds != nullptr) *bounds = nullptr;
  if (text == nullptr || length == 0) return 0;
  // Gaps and lengths are 32-bit; a longer text could not be described.
  if (length > std::numeric_limits<uint32_t>::max()) return 0;

  std::vector<uint32_t> gaps;
  std::vector<uint32_t> sizes;
  size_t word_count = 0;
  size_t previous_end = 0;
  size_t word_start = 0;
  bool in_word = false;
  size_t pos = 0;
  // One step per character and a final one at the end, where the character
  // is taken as 0 (in no class), which closes the last word.
  for (;;) {
    const bool at_end = pos >= length;
    Rune c = 0;
    int used = 0;
    if (!at_end) {
      const size_t left = length - pos;
      used = DecodeRuneBounded(&c, text + pos, left < kUtfMax ? static_cast<int>(left) : kUtfMax);
      if (c == kRuneError) {
        // A cut-off character uses 0 bytes: show what is left of the text.
        const int shown = used > 0 ? used : static_cast<int>(left);
        Log(kLogError, nullptr, "Error getting next rune: %.*s", shown, text + pos);
        return 0;
      }
    }
    const bool cjk = IsCjkChar(c);
    const bool word = cjk || IsWordChar(c);
    if (in_word && (at_end || cjk || !word)) {
      ++word_count;
      if (bounds != nullptr) {
        gaps.push_back(static_cast<uint32_t>(word_start - previous_end));
        sizes.push_back(static_cast<uint32_t>(pos - word_start));
      }
      previous_end = pos;
      in_word = false;
    }
    if (at_end) break;
    if (word && !in_word) {
      word_start = pos;
      in_word = true;
    }
    pos += static_cast<size_t>(used);
  }

  if (word_count > 0 && bounds != nullptr) {
    FLISK_CHECK(word_count == gaps.size());
    FLISK_CHECK(word_count == sizes.size());
    uint32_t* out = static_cast<uint32_t*>(malloc(2 * word_count * sizeof(uint32_t)));
    if (out == nullptr) {
      Log(kLogError, nullptr, "Unable to allocate bounds array, size: %zu", 2 * word_count);
      return 0;
    }
    for (size_t k = 0; k < word_count; ++k) {
      out[2 * k] = gaps[k];
      out[2 * k + 1] = sizes[k];
    }
    *bounds = out;
  }
  return static_cast<int64_t>(word_count);
}

}  // namespace flisk
