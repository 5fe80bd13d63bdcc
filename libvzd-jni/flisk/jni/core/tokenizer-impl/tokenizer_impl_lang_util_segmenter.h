// The delegate tokenizer of one segmented run: its text is exactly the run and
// its tokens are the words the language segmenter found in it.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_LANG_UTIL_SEGMENTER_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_LANG_UTIL_SEGMENTER_H_

#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"

namespace flisk {

class TokenizerImplLangUtilSegmenter : public TokenizerImpl {
 public:
  // Segments run[0, length) with `segmenter` (not owned, not null).
  TokenizerImplLangUtilSegmenter(const char* run, size_t length, LanguageSegmenter* segmenter);

  bool Next(Token* token) override;
  void Rewind(const Token& token, size_t n) override;
  bool AdvanceToTokenStart() override;
  bool AdvanceToTokenEnd() override;
  void ResetState() override;

  // Whether the segmenter succeeded.
  bool segmented() const { return segmented_; }
  // Whether every word has been handed out (the cursor may still stand
  // before the run end when the run ends in characters of no word).
  bool words_used() const { return index_ >= words_.size(); }
  const SegmentedWords& words() const { return words_; }

 private:
  SegmentedWords words_;
  size_t index_ = 0;
  bool started_ = false;
  bool segmented_ = false;
};

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_LANG_UTIL_SEGMENTER_H_
