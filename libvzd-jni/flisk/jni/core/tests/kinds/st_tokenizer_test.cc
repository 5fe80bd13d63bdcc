// The structured-text tokenizer: terms, numbers, parentheses and quoted
// phrases, terminated or not.
#include <string>
#include <vector>

#include "flisk/jni/core/tests/kinds/kind_test_util.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace flisk {
namespace {

using testing_util::Drain;
using testing_util::Tok;
using ::testing::ElementsAreArray;

const uint32_t TERM = Token::ST_TERM;
const uint32_t OPEN = Token::ST_OPEN_PAREN;
const uint32_t CLOSE = Token::ST_CLOSE_PAREN;
const uint32_t NUMBER = Token::ST_NUMBER;
const uint32_t QUOTED = Token::ST_QUOTED;
const uint32_t UNTERMINATED = Token::ST_UNTERMINATED_QUOTE;

std::vector<Tok> StTokens(const std::string& text) {
  auto tokenizer = CreateTokenizer(kTokenizerStructuredText, text.data(), text.size(), nullptr);
  return Drain(tokenizer.get());
}

struct StCase {
  const char* name;
  std::string text;
  std::vector<Tok> tokens;
};

class StTableTest : public ::testing::TestWithParam<StCase> {};

TEST_P(StTableTest, Tokens) {
  EXPECT_THAT(StTokens(GetParam().text), ElementsAreArray(GetParam().tokens));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StTableTest,
    ::testing::Values(
        StCase{"Mixed",
               "a (b \"c d\") -1.5 \"x",
               {{"a", TERM}, {"(", OPEN}, {"b", TERM}, {"\"c d\"", QUOTED}, {")", CLOSE},
                {"-1.5", NUMBER}, {"\"x", UNTERMINATED}}},
        StCase{"NumberStarts", "42abc -.5 -x", {{"42abc", NUMBER}, {"-.5", NUMBER}, {"-x", TERM}}},
        StCase{"DashAtTheEnd", "x -", {{"x", TERM}, {"-", TERM}}},
        StCase{"ParenthesesEndTerms", "a(b)c",
               {{"a", TERM}, {"(", OPEN}, {"b", TERM}, {")", CLOSE}, {"c", TERM}}},
        StCase{"QuoteEndsATerm", "ab\"cd\"", {{"ab", TERM}, {"\"cd\"", QUOTED}}},
        StCase{"EscapedQuote", "\"a\\\"b\" c", {{"\"a\\\"b\"", QUOTED}, {"c", TERM}}},
        StCase{"BackslashEndsTheText", "\"a\\", {{"\"a\\", UNTERMINATED}}},
        StCase{"NonAsciiTerm", "\xC3\xA9t\xC3\xA9 x", {{"\xC3\xA9t\xC3\xA9", TERM}, {"x", TERM}}},
        StCase{"Empty", "", {}},
        StCase{"OnlySpaces", " \t\n", {}}),
    [](const ::testing::TestParamInfo<StCase>& info) { return std::string(info.param.name); });

TEST(StTokenizerTest, Rewind) {
  const std::string text = "alpha (beta) gamma";
  auto tokenizer = CreateTokenizer(kTokenizerStructuredText, text.data(), text.size(), nullptr);
  const std::vector<Tok> all = Drain(tokenizer.get());
  ASSERT_EQ(all.size(), 5u);
  Token gamma;
  gamma.text = text.data() + text.find("gamma");
  gamma.length = 5;
  struct {
    size_t n;
    std::vector<Tok> rest;
  } cases[] = {
      {0, {{"gamma", TERM}}},
      {4, {{")", CLOSE}, {"gamma", TERM}}},                      // inside "beta"
      {6, {{"beta", TERM}, {")", CLOSE}, {"gamma", TERM}}},      // on "beta"
      {7, {{"(", OPEN}, {"beta", TERM}, {")", CLOSE}, {"gamma", TERM}}},
      {13, all},
  };
  for (const auto& c : cases) {
    tokenizer->Rewind(gamma, c.n);
    EXPECT_THAT(Drain(tokenizer.get()), ElementsAreArray(c.rest)) << "n = " << c.n;
  }
}

}  // namespace
}  // namespace flisk
