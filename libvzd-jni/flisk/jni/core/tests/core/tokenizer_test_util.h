// Runs a tokenizer to its end and describes its tokens as "text", with
// "/S" for SEGMENTED, "/<code>" for other types and "/A" for abbreviations.
#ifndef FLISK_JNI_CORE_TESTS_CORE_TOKENIZER_TEST_UTIL_H_
#define FLISK_JNI_CORE_TESTS_CORE_TOKENIZER_TEST_UTIL_H_

#include <string>
#include <vector>

#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "gtest/gtest.h"

namespace flisk {

inline std::string DescribeToken(const Token& token) {
  std::string out(token.text, token.length);
  if (token.type == Token::SEGMENTED) {
    out += "/S";
  } else if (token.type != Token::REGULAR) {
    out += "/" + std::to_string(token.type);
  }
  if (token.abbreviation) out += "/A";
  return out;
}

// Every token must lie inside the text.
inline std::vector<std::string> DrainTokens(TokenizerImpl* tokenizer, const std::string& text) {
  std::vector<std::string> out;
  Token token;
  for (;;) {
    token.Reset();
    if (!tokenizer->Next(&token)) break;
    EXPECT_GE(token.text, text.data());
    EXPECT_LE(token.text + token.length, text.data() + text.size());
    out.push_back(DescribeToken(token));
    if (out.size() > 10000) {
      ADD_FAILURE() << "tokenizer does not end";
      break;
    }
  }
  return out;
}

inline std::vector<std::string> TokenizeWith(int kind, const std::string& text,
                                             LanguageSegmenter* segmenter) {
  auto tokenizer = CreateTokenizer(kind, text.data(), text.size(), segmenter);
  return DrainTokens(tokenizer.get(), text);
}

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TESTS_CORE_TOKENIZER_TEST_UTIL_H_
