// Word segmenters for the tokenizer tests, independent of the built-in word
// breaker: one splits like it (every CJK character a word, runs of word
// characters words), one always fails.
#ifndef FLISK_JNI_CORE_TESTS_CORE_TEST_SEGMENTERS_H_
#define FLISK_JNI_CORE_TESTS_CORE_TEST_SEGMENTERS_H_

#include <string>
#include <vector>

#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "flisk/jni/core/tokenizer-impl/char_classes.h"
#include "util/utf8/rune.h"

namespace flisk {
namespace testing_segmenters {

class SplittingSegmenter : public LanguageSegmenter {
 public:
  bool Segment(const char* text, size_t length, SegmentedWords* words) override {
    words->clear();
    runs.emplace_back(text, length);
    size_t i = 0;
    while (i < length) {
      Rune c;
      int n = DecodeRuneBounded(&c, text + i, static_cast<int>(length - i));
      if (n == 0) n = 1;
      if (IsCjkChar(c)) {
        words->push_back({text + i, static_cast<size_t>(n)});
        i += n;
      } else if (IsWordChar(c)) {
        size_t start = i;
        while (i < length) {
          int m = DecodeRuneBounded(&c, text + i, static_cast<int>(length - i));
          if (m == 0 || IsCjkChar(c) || !IsWordChar(c)) break;
          i += m;
        }
        words->push_back({text + start, i - start});
      } else {
        i += n;
      }
    }
    return true;
  }
  std::vector<std::string> runs;  // every text handed to Segment
};

class FailingSegmenter : public LanguageSegmenter {
 public:
  bool Segment(const char*, size_t, SegmentedWords* words) override {
    words->clear();
    return false;
  }
};

}  // namespace testing_segmenters
}  // namespace flisk

#endif  // FLISK_JNI_CORE_TESTS_CORE_TEST_SEGMENTERS_H_
