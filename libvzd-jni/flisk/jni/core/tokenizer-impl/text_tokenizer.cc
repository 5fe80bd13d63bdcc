/*
 * Wraps the tokenizer that CreateTokenizer builds for a kind, and after each token looks up a
 * lowercased copy of its text to set the stop-word flag that the tokenizers leave alone.
 */
#include "flisk/jni/core/tokenizer-impl/text_tokenizer.h"

#include <string>

#include "flisk/jni/core/string-util/utf8_lowercase.h"

namespace flisk {

TextTokenizer::TextTokenizer(const char* text, size_t length, int kind,
                             LanguageSegmenter* segmenter, int language)
    : tokenizer_(CreateTokenizer(kind, text, length, segmenter)),
      kind_(kind),
      language_(language) {}

bool TextTokenizer::NextToken(Token* token) {
  token->Reset();
  if (!tokenizer_->Next(token)) return false;
  std::string lowercased;
  AppendLowercasedUtf8(token->text, token->length, &lowercased);
  // The table's words hold no NUL; a token with one is no stop word.
  token->stop_word = lowercased.find('\0') == std::string::npos &&
                     IsStopWord(lowercased.c_str(), language_);
  return true;
}

// One Token is reused and copied out each round; NextToken resets it first, so no flag carries
// over.
void TextTokenizer::AllTokens(std::vector<Token>* tokens) {
  Token token;
  while (NextToken(&token)) tokens->push_back(token);
}

}  // namespace flisk
