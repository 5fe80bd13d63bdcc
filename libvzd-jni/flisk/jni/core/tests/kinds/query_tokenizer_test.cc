// The query tokenizer (kind 4): operators, fields, tags, e-mail addresses,
// apostrophes, word indexes and words read again with segmented runs.
#include <string>
#include <vector>

#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "flisk/jni/core/tests/kinds/kind_test_util.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_settings.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace flisk {
namespace {

using testing_util::Drain;
using testing_util::Tok;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<Tok> QueryTokens(const std::string& text) {
  LanguageSegmenter segmenter;
  auto tokenizer = CreateTokenizer(kTokenizerQuery, text.data(), text.size(), &segmenter);
  return Drain(tokenizer.get());
}

struct QueryCase {
  const char* name;
  std::string text;
  std::vector<Tok> tokens;
};

class QueryTableTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryTableTest, Tokens) {
  EXPECT_THAT(QueryTokens(GetParam().text), ElementsAreArray(GetParam().tokens));
}

const uint32_t R = Token::REGULAR;
const uint32_t S = Token::SEGMENTED;

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryTableTest,
    ::testing::Values(
        QueryCase{"Or", "cats OR dogs", {{"cats", R, 0}, {"OR", Token::QUERY_OR, 1}, {"dogs", R, 2}}},
        QueryCase{"LowercaseOrIsAWord", "cats or dogs", {{"cats", R, 0}, {"or", R, 1}, {"dogs", R, 2}}},
        QueryCase{"Exclude", "-foo", {{"-", Token::QUERY_EXCLUDE, 0}, {"foo", R, 0}}},
        QueryCase{"DashBeforeSpaceIsSkipped", "- foo", {{"foo", R, 1}}},
        QueryCase{"DashAtTheEndIsSkipped", "foo -", {{"foo", R, 0}}},
        QueryCase{"Parentheses",
                  "(a b)",
                  {{"(", Token::QUERY_OPEN_PAREN, 1},
                   {"a", R, 1},
                   {"b", R, 2},
                   {")", Token::QUERY_CLOSE_PAREN, 3}}},
        QueryCase{"ParenthesesSeparateWords", "a(b", {{"a", R, 0}, {"(", Token::QUERY_OPEN_PAREN, 1}, {"b", R, 1}}},
        QueryCase{"Field", "title:hello", {{"title", Token::QUERY_FIELD, 0}, {"hello", R, 0}}},
        QueryCase{"ColonBeforeSpaceIsNoField", "title: hello", {{"title", R, 0}, {"hello", R, 1}}},
        QueryCase{"NonAsciiNameIsNoField", "\xC3\xBC" "ber:x", {{"\xC3\xBC" "ber", R, 0}, {"x", R, 0}}},
        QueryCase{"FieldNameCharacters", "a_1:x", {{"a_1", Token::QUERY_FIELD, 0}, {"x", R, 0}}},
        QueryCase{"Tag", "tag:foo-bar baz", {{"tag", Token::QUERY_TAG, 0}, {"foo-bar", R, 0}, {"baz", R, 1}}},
        QueryCase{"TagValueLeavesOutALastSeparator", "tag:foo-", {{"tag", Token::QUERY_TAG, 0}, {"foo", R, 0}}},
        QueryCase{"TagIsCaseSensitive", "Tag:foo-bar", {{"Tag", Token::QUERY_FIELD, 0}, {"foo", R, 0}, {"bar", R, 0}}},
        QueryCase{"Email",
                  "mail bob.smith@example.com now",
                  {{"mail", R, 0}, {"bob.smith@example.com", R, 1}, {"now", R, 2}}},
        QueryCase{"Apostrophe", "it's", {{"it's", R, 0}}},
        QueryCase{"SeveralApostrophes", "rock'n'roll", {{"rock'n'roll", R, 0}}},
        QueryCase{"ApostropheAtTheEnd", "it'", {{"it", R, 0}}},
        QueryCase{"PathCharactersJoinAWord", "a/b#c;d e", {{"a/b#c;d", R, 0}, {"e", R, 1}}},
        QueryCase{"LatinThenCjk",
                  "abc\xE4\xB8\xAD\xE6\x96\x87 x",
                  {{"abc", R, 0}, {"\xE4\xB8\xAD", S, 0}, {"\xE6\x96\x87", S, 0}, {"x", R, 1}}},
        QueryCase{"CjkThenLatin",
                  "\xE4\xB8\xAD\xE6\x96\x87" "abc",
                  {{"\xE4\xB8\xAD", S, 0}, {"\xE6\x96\x87", S, 0}, {"abc", R, 0}}},
        QueryCase{"CjkTagValueIsNotSplit",
                  "tag:\xE4\xB8\xAD\xE6\x96\x87",
                  {{"tag", Token::QUERY_TAG, 0}, {"\xE4\xB8\xAD\xE6\x96\x87", S, 0}}},
        QueryCase{"Empty", "", {}},
        QueryCase{"OnlySpaces", "   ", {}}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST(QueryTokenizerTest, ParenthesesAreOrdinaryWhenTheSettingIsOff) {
  settings::query_parentheses = false;
  std::vector<Tok> tokens = QueryTokens("(a b)");
  settings::query_parentheses = true;
  EXPECT_THAT(tokens, ElementsAre(Tok{"a", R, 0}, Tok{"b", R, 1}));
}

TEST(QueryTokenizerTest, NoSegmenterMakesEachCjkCharacterAToken) {
  const std::string text = "ab\xE4\xB8\xAD\xE6\x96\x87";
  auto tokenizer = CreateTokenizer(kTokenizerQuery, text.data(), text.size(), nullptr);
  EXPECT_THAT(Drain(tokenizer.get()),
              ElementsAre(Tok{"ab", R, 0}, Tok{"\xE4\xB8\xAD", S, 0}, Tok{"\xE6\x96\x87", S, 0}));
}

// A word read again with segmented runs follows the plain rules, which may
// find an abbreviation.
TEST(QueryTokenizerTest, WordReadAgainKeepsAnAbbreviation) {
  const std::string text = "\xE4\xB8\xADU.S.A. x";
  LanguageSegmenter segmenter;
  auto tokenizer = CreateTokenizer(kTokenizerQuery, text.data(), text.size(), &segmenter);
  std::vector<Tok> tokens;
  std::vector<bool> abbreviations;
  Token token;
  while (tokenizer->Next(&token)) {
    tokens.push_back(testing_util::ToTok(token));
    abbreviations.push_back(token.abbreviation);
    token.Reset();
  }
  EXPECT_THAT(tokens, ElementsAre(Tok{"\xE4\xB8\xAD", S, 0}, Tok{"U.S.A.", R, 0}, Tok{"x", R, 1}));
  EXPECT_THAT(abbreviations, ElementsAre(false, true, false));
}

// A reset reads the query as a fresh tokenizer would, also when the text
// starts with a segmented run: its words are read again only from state 3.
TEST(QueryTokenizerTest, ResetReadsTheSameTokensAgain) {
  const std::string texts[] = {
      "\xE4\xB8\xAD" "z/ x",
      "\xE0\xB8\xB2" "z/",
      "\xE4\xB8\xAD\xE6\x96\x87 a/b tag:x",
  };
  for (const std::string& text : texts) {
    LanguageSegmenter segmenter;
    auto tokenizer = CreateTokenizer(kTokenizerQuery, text.data(), text.size(), &segmenter);
    const std::vector<Tok> first = Drain(tokenizer.get());
    tokenizer->Reset();
    EXPECT_THAT(Drain(tokenizer.get()), ElementsAreArray(first)) << text;
  }
  // The first text, for the record: the word holds a segmentable character,
  // so it is read again with the plain rules, where "/" ends a word.
  const std::string text = texts[0];
  EXPECT_THAT(QueryTokens(text), ElementsAre(Tok{"\xE4\xB8\xAD", S, 0}, Tok{"z", R, 0},
                                             Tok{"x", R, 1}));
}

// Rewinding replays the query from its start: word indexes and states are
// those of a first reading.
TEST(QueryTokenizerTest, RewindStandsOnTheFirstTokenAtOrAfterTheTarget) {
  const std::string text = "tag:a-b cats OR dogs";
  LanguageSegmenter segmenter;
  auto tokenizer = CreateTokenizer(kTokenizerQuery, text.data(), text.size(), &segmenter);
  std::vector<Tok> all = Drain(tokenizer.get());
  ASSERT_EQ(all.size(), 5u);

  Token dogs;
  dogs.text = text.data() + text.find("dogs");
  dogs.length = 4;
  struct {
    size_t n;
    std::vector<Tok> rest;
  } cases[] = {
      {0, {{"dogs", R, 3}}},
      {1, {{"dogs", R, 3}}},
      {3, {{"OR", Token::QUERY_OR, 2}, {"dogs", R, 3}}},
      {9, {{"cats", R, 1}, {"OR", Token::QUERY_OR, 2}, {"dogs", R, 3}}},
      // After "tag:" the value is read as a tag value again.
      {12, {{"a-b", R, 0}, {"cats", R, 1}, {"OR", Token::QUERY_OR, 2}, {"dogs", R, 3}}},
      {1000, all},
  };
  for (const auto& c : cases) {
    tokenizer->Rewind(dogs, c.n);
    EXPECT_THAT(Drain(tokenizer.get()), ElementsAreArray(c.rest)) << "n = " << c.n;
  }
}

TEST(QueryTokenizerTest, RewindIntoASegmentedWord) {
  const std::string text = "x \xE4\xB8\xAD\xE6\x96\x87 y";
  LanguageSegmenter segmenter;
  auto tokenizer = CreateTokenizer(kTokenizerQuery, text.data(), text.size(), &segmenter);
  std::vector<Tok> all = Drain(tokenizer.get());
  ASSERT_EQ(all.size(), 4u);
  Token y;
  y.text = text.data() + text.size() - 1;
  y.length = 1;
  tokenizer->Rewind(y, 3);  // into the second CJK character
  EXPECT_THAT(Drain(tokenizer.get()), ElementsAre(Tok{"y", R, 2}));
  tokenizer->Rewind(y, 4);  // on the second CJK character: its word index again
  EXPECT_THAT(Drain(tokenizer.get()), ElementsAre(Tok{"\xE6\x96\x87", S, 1}, Tok{"y", R, 2}));
}

}  // namespace
}  // namespace flisk
