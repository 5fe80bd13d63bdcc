// Arbitrary bytes through the plain tokenizer (word and whitespace mode) and
// the stop-word tokenizer: every token lies inside the text, tokens move
// forward, rewinding lands inside the text, and the normalisation variants of
// every lowercased token can be built.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "flisk/jni/core/string-util/normalization_variants.h"
#include "flisk/jni/core/tokenizer-impl/text_tokenizer.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "flisk/jni/core/string-util/utf8_lowercase.h"
#include "orvane/log_capture.h"

namespace {

void Require(bool condition) {
  if (!condition) abort();
}

void CheckInside(const flisk::Token& token, const char* text, size_t size) {
  Require(token.text >= text && token.text <= text + size);
  Require(token.length <= static_cast<uint64_t>(text + size - token.text));
}

// Drains the tokenizer; returns the tokens.
std::vector<flisk::Token> Drain(flisk::TokenizerImpl* tokenizer, const char* text, size_t size) {
  std::vector<flisk::Token> tokens;
  flisk::Token token;
  for (;;) {
    token.Reset();
    if (!tokenizer->Next(&token)) break;
    CheckInside(token, text, size);
    Require(tokens.empty() || token.text >= tokens.back().text);
    Require(tokens.size() <= size);  // every token takes at least one byte
    tokens.push_back(token);
  }
  return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (orvane_platform::SetLogEcho(false), true);
  (void)quiet;
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const size_t rewind_by = data[1];
  // A copy of exactly the text, so that reading past it is caught.
  std::vector<char> buffer(data + 2, data + size);
  const char* text = buffer.data();
  const size_t length = buffer.size();
  flisk::LanguageSegmenter segmenter;

  if (mode % 3 == 2) {
    flisk::TextTokenizer tokenizer(text, length, flisk::kTokenizerPlain, &segmenter);
    std::vector<flisk::Token> tokens;
    tokenizer.AllTokens(&tokens);
    for (const flisk::Token& token : tokens) {
      CheckInside(token, text, length);
      std::string lowercased;
      flisk::AppendLowercasedUtf8(token.text, token.length, &lowercased);
      std::vector<std::string> variants;
      flisk::NormalizationVariants(lowercased, &variants);
      Require(variants.size() <= flisk::kMaxNormalizationVariants);
    }
    orvane_platform::TakeLogRecords();
    return 0;
  }

  const int kind = mode % 3 == 0 ? flisk::kTokenizerPlain : flisk::kTokenizerWhitespace;
  auto tokenizer = flisk::CreateTokenizer(kind, text, length, &segmenter);
  std::vector<flisk::Token> tokens = Drain(tokenizer.get(), text, length);
  // Rewind from a regular token chosen by the input and tokenize on.
  for (size_t i = tokens.size(); i-- > 0;) {
    if (tokens[i].type != flisk::Token::REGULAR || tokens[i].text == text + length) continue;
    if ((i + mode / 3) % 2 != 0) continue;
    tokenizer->Rewind(tokens[i], rewind_by);
    Require(tokenizer->cursor() >= text && tokenizer->cursor() <= text + length);
    Drain(tokenizer.get(), text, length);
    break;
  }
  tokenizer->Reset();
  Require(Drain(tokenizer.get(), text, length).size() == tokens.size());
  orvane_platform::TakeLogRecords();
  return 0;
}
