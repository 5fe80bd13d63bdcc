// A tokenizer of a given kind that lowercases each token's text to decide
// whether it is a stop word.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_TEXT_TOKENIZER_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_TEXT_TOKENIZER_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "flisk/jni/core/string-util/stop_words.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"

namespace flisk {

class TextTokenizer {
 public:
  // Tokenizes text[0, length) with the tokenizer of `kind` (CreateTokenizer);
  // text and segmenter must outlive this object. Stop words are those of
  // `language`, by default those that hold for all languages.
  TextTokenizer(const char* text, size_t length, int kind, LanguageSegmenter* segmenter,
                int language = kAllLanguagesStopWords);

  TextTokenizer(const TextTokenizer&) = delete;
  TextTokenizer& operator=(const TextTokenizer&) = delete;

  // Resets `token`, fills it with the next token and marks it as a stop word
  // or not; false when there is none.
  bool NextToken(Token* token);

  // Appends every remaining token.
  void AllTokens(std::vector<Token>* tokens);

  TokenizerImpl* tokenizer() const { return tokenizer_.get(); }
  int kind() const { return kind_; }
  int language() const { return language_; }

 private:
  std::unique_ptr<TokenizerImpl> tokenizer_;
  int32_t kind_;
  int32_t language_;
};

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_TEXT_TOKENIZER_H_
