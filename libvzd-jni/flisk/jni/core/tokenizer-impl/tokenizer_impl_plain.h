// The plain tokenizer: words (word mode, kind 0) or whitespace-separated
// stretches (whitespace mode, kind 5), keeping abbreviations, an apostrophe
// between letters and trailing "$", "%" and "+" in the token; runs of CJK and
// Thai characters are split by the word segmenter.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_PLAIN_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_PLAIN_H_

#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_cjk_segmented.h"

namespace flisk {

class TokenizerImplPlain : public TokenizerImplCJKSegmented {
 public:
  enum Mode {
    kWordMode,        // a token ends at a CJK character or a non-word character
    kWhitespaceMode,  // a token ends at an ASCII space
  };

  TokenizerImplPlain(const char* text, size_t length, LanguageSegmenter* segmenter,
                     Mode mode = kWordMode);
  ~TokenizerImplPlain() override;

  Mode mode() const { return mode_; }

 protected:
  bool NextUnsegmented(Token* token) override;
  bool AdvanceToTokenStartUnsegmented(Rune c, int length) override;
  bool AdvanceToTokenEndUnsegmented(Rune c, int length) override;

  // Whether c ends a token in this mode.
  bool EndsToken(Rune c) const;

 private:
  Mode mode_;
};

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_PLAIN_H_
