// The factory builds the class of each kind over the given text.
#include <string>
#include <vector>

#include "flisk/jni/core/tests/kinds/kind_test_util.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_html.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_query.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_rfc822.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_st.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_url.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "orvane/log_capture.h"

namespace flisk {
namespace {

using testing_util::Drain;
using testing_util::Tok;
using ::testing::ElementsAre;

template <typename T>
bool Builds(int kind) {
  const char text[] = "x";
  auto tokenizer = CreateTokenizer(kind, text, 1, nullptr);
  return tokenizer != nullptr && dynamic_cast<T*>(tokenizer.get()) != nullptr;
}

TEST(FactoryTest, BuildsTheClassOfEachKind) {
  orvane_platform::TakeLogRecords();
  EXPECT_TRUE(Builds<TokenizerImplHtml>(kTokenizerHtml));
  EXPECT_TRUE(Builds<TokenizerImplHtml>(kTokenizerHtmlSkipTags));
  EXPECT_TRUE(Builds<TokenizerImplRfc822>(kTokenizerRfc822));
  EXPECT_TRUE(Builds<TokenizerImplQuery>(kTokenizerQuery));
  EXPECT_TRUE(Builds<TokenizerImplSt>(kTokenizerStructuredText));
  EXPECT_TRUE(Builds<TokenizerImplUrl>(kTokenizerUrl));
  EXPECT_FALSE(Builds<TokenizerImplQuery>(kTokenizerPlain));
  // None of these is the unknown-kind fallback.
  for (const auto& record : orvane_platform::TakeLogRecords()) {
    EXPECT_NE(record.text, "Unknown tokenizer type, assuming plain");
  }
}

// The same text through each kind shows which tokenizer reads it.
TEST(FactoryTest, EachKindReadsTheTextItsOwnWay) {
  const std::string text = "<b>x</b> (y)";
  struct {
    int kind;
    std::vector<Tok> tokens;
  } cases[] = {
      {kTokenizerHtml,
       {{"<b>", Token::HTML_TAG_TEXT}, {"x"}, {"</b>", Token::HTML_TAG_TEXT}, {"y"}}},
      {kTokenizerHtmlSkipTags, {{"x"}, {"y"}}},
      {kTokenizerRfc822,
       {{"b", Token::RFC822_ADDRESS}, {"b", Token::RFC822_DOMAIN_WORD},
        {"x", Token::RFC822_NAME}, {"/b", Token::RFC822_ADDRESS},
        {"b", Token::RFC822_DOMAIN_WORD}, {"y", Token::RFC822_COMMENT},
        {"<b>x</b> (y)", Token::RFC822_ENTRY}}},
      {kTokenizerQuery,
       {{"b"}, {"x"}, {"b"}, {"(", Token::QUERY_OPEN_PAREN}, {"y"},
        {")", Token::QUERY_CLOSE_PAREN}}},
      {kTokenizerStructuredText,
       {{"<b>x</b>", Token::ST_TERM}, {"(", Token::ST_OPEN_PAREN}, {"y", Token::ST_TERM},
        {")", Token::ST_CLOSE_PAREN}}},
  };
  for (const auto& c : cases) {
    auto tokenizer = CreateTokenizer(c.kind, text.data(), text.size(), nullptr);
    EXPECT_THAT(Drain(tokenizer.get()), ::testing::ElementsAreArray(c.tokens)) << "kind " << c.kind;
  }
  const std::string url = "http://a.b";
  auto tokenizer = CreateTokenizer(kTokenizerUrl, url.data(), url.size(), nullptr);
  EXPECT_THAT(Drain(tokenizer.get()),
              ElementsAre(Tok{"http", Token::URL_SCHEME}, Tok{"a", Token::URL_HOST},
                          Tok{"b", Token::URL_HOST_MINOR}, Tok{"http://a.b", Token::URL_SUFFIX},
                          Tok{"a.b", Token::URL_HOST_SUFFIX}));
}

}  // namespace
}  // namespace flisk
