// The HTML tokenizer: kind 1 hands out tags and character references, kind 2
// skips them; words follow the plain kind's rules without the apostrophe.
#include <string>
#include <vector>

#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "flisk/jni/core/tests/kinds/kind_test_util.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace flisk {
namespace {

using testing_util::Drain;
using testing_util::Tok;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const uint32_t R = Token::REGULAR;
const uint32_t S = Token::SEGMENTED;
const uint32_t TAG = Token::HTML_TAG_TEXT;

std::vector<Tok> HtmlTokens(int kind, const std::string& text,
                            LanguageSegmenter* segmenter) {
  auto tokenizer = CreateTokenizer(kind, text.data(), text.size(), segmenter);
  return Drain(tokenizer.get());
}

struct HtmlCase {
  const char* name;
  std::string text;
  std::vector<Tok> emitted;  // kind 1
  std::vector<Tok> skipped;  // kind 2
};

class HtmlTableTest : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlTableTest, TagsEmitted) {
  LanguageSegmenter segmenter;
  EXPECT_THAT(HtmlTokens(kTokenizerHtml, GetParam().text, &segmenter),
              ElementsAreArray(GetParam().emitted));
}

TEST_P(HtmlTableTest, TagsSkipped) {
  LanguageSegmenter segmenter;
  EXPECT_THAT(HtmlTokens(kTokenizerHtmlSkipTags, GetParam().text, &segmenter),
              ElementsAreArray(GetParam().skipped));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlTableTest,
    ::testing::Values(
        HtmlCase{"TagsAndEntity",
                 "a <b class=x>bold</b> &amp; c",
                 {{"a", R}, {"<b class=x>", TAG}, {"bold", R}, {"</b>", TAG},
                  {"&amp;", Token::HTML_ENTITY}, {"c", R}},
                 {{"a", R}, {"bold", R}, {"c", R}}},
        HtmlCase{"NumericEntity", "&#38;", {{"&#38;", Token::HTML_NUMERIC_ENTITY}}, {}},
        HtmlCase{"HexEntity", "x&#x26;y", {{"x", R}, {"&#x26;", Token::HTML_NUMERIC_ENTITY}, {"y", R}},
                 {{"x", R}, {"y", R}}},
        HtmlCase{"AmpersandWithoutSemicolonSplitsWords", "AT&T", {{"AT", R}, {"T", R}},
                 {{"AT", R}, {"T", R}}},
        HtmlCase{"UnclosedTagIsNoToken", "a <b", {{"a", R}}, {{"a", R}}},
        HtmlCase{"TextAfterUnclosedTagIsNotRead", "a <b c d", {{"a", R}}, {{"a", R}}},
        HtmlCase{"Suffixes", "c++ 100% US$5",
                 {{"c++", R}, {"100%", R}, {"US", R}, {"5", R}},
                 {{"c++", R}, {"100%", R}, {"US", R}, {"5", R}}},
        HtmlCase{"NoApostropheRule", "don't", {{"don", R}, {"t", R}}, {{"don", R}, {"t", R}}},
        HtmlCase{"Abbreviation", "U.S.A. was", {{"U.S.A.", R}, {"was", R}},
                 {{"U.S.A.", R}, {"was", R}}},
        HtmlCase{"SegmentedRunInsideTags",
                 "<p>\xE4\xB8\xAD\xE6\x96\x87</p>",
                 {{"<p>", TAG}, {"\xE4\xB8\xAD", S}, {"\xE6\x96\x87", S}, {"</p>", TAG}},
                 {{"\xE4\xB8\xAD", S}, {"\xE6\x96\x87", S}}},
        HtmlCase{"Empty", "", {}, {}}),
    [](const ::testing::TestParamInfo<HtmlCase>& info) { return std::string(info.param.name); });

TEST(HtmlTokenizerTest, AbbreviationFlag) {
  const std::string text = "U.S.A. was";
  auto tokenizer = CreateTokenizer(kTokenizerHtml, text.data(), text.size(), nullptr);
  Token token;
  ASSERT_TRUE(tokenizer->Next(&token));
  EXPECT_TRUE(token.abbreviation);
  token.Reset();
  ASSERT_TRUE(tokenizer->Next(&token));
  EXPECT_FALSE(token.abbreviation);
}

// Without a segmenter a CJK character is a token of its own and, unlike the
// plain kind, keeps the REGULAR type.
TEST(HtmlTokenizerTest, UnsegmentedCjkCharacterStaysRegular) {
  EXPECT_THAT(HtmlTokens(kTokenizerHtml, "\xE4\xB8\xAD\xE6\x96\x87", nullptr),
              ElementsAre(Tok{"\xE4\xB8\xAD", R}, Tok{"\xE6\x96\x87", R}));
}

// A rewind never leaves the tokenizer inside a tag.
TEST(HtmlTokenizerTest, Rewind) {
  const std::string text = "a <b class=x>bold</b> c";
  auto tokenizer = CreateTokenizer(kTokenizerHtml, text.data(), text.size(), nullptr);
  ASSERT_EQ(Drain(tokenizer.get()).size(), 5u);
  Token bold;
  bold.text = text.data() + text.find("bold");
  bold.length = 4;
  struct {
    size_t n;
    std::vector<Tok> first;
  } cases[] = {
      {0, {{"bold", R}, {"</b>", TAG}}},
      {3, {{"bold", R}, {"</b>", TAG}}},   // inside the tag: on after its ">"
      {11, {{"<b class=x>", TAG}, {"bold", R}}},
      {13, {{"a", R}, {"<b class=x>", TAG}}},
  };
  for (const auto& c : cases) {
    tokenizer->Rewind(bold, c.n);
    std::vector<Tok> rest = Drain(tokenizer.get());
    ASSERT_GE(rest.size(), 2u) << "n = " << c.n;
    EXPECT_THAT(std::vector<Tok>(rest.begin(), rest.begin() + 2), ElementsAreArray(c.first))
        << "n = " << c.n;
  }
}

}  // namespace
}  // namespace flisk
