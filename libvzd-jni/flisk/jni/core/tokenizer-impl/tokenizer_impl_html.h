// The HTML tokenizer (kinds 1 and 2): words of HTML text with segmented CJK
// runs. Kind 1 hands out each tag (from "<" to ">") and each character
// reference ("&amp;", "&#38;") as a token of its own; kind 2 skips them.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_HTML_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_HTML_H_

#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_cjk_segmented.h"

namespace flisk {

class TokenizerImplHtml : public TokenizerImplCJKSegmented {
 public:
  TokenizerImplHtml(const char* text, size_t length, LanguageSegmenter* segmenter,
                    bool skip_tags);
  ~TokenizerImplHtml() override;

  void ResetState() override;

 protected:
  bool NextUnsegmented(Token* token) override;
  void RewindUnsegmented(const Token& token, size_t n) override;
  bool AdvanceToTokenStartUnsegmented(Rune c, int length) override;
  bool AdvanceToTokenEndUnsegmented(Rune c, int length) override;

 private:
  // Widens a word found between "&" (or "&#") and ";" to the whole character
  // reference; false when the token is no such word.
  bool WidenToCharacterReference(Token* token) const;

  const bool skip_tags_;
  bool in_tag_ = false;  // the token being read is a tag
};

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_HTML_H_
