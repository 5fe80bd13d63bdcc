/*
 * Tests the stop-word lookup, the lowercasing and the normalisation variants on their own, and
 * then TextTokenizer, which marks a token as a stop word by its lowercased text. Two tests walk
 * the complete data tables, because lookups depend on their order. The string functions append to
 * the caller's container, so some tests pass one that is already filled and check that its content
 * stays.
 */
#include "flisk/jni/core/tokenizer-impl/text_tokenizer.h"

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "flisk/jni/core/tests/core/test_segmenters.h"
#include "flisk/jni/core/string-util/normalization_variants.h"
#include "flisk/jni/core/string-util/stop_words.h"
#include "flisk/jni/core/string-util/utf8_lowercase.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace flisk {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

TEST(StopWordsTest, WordsOfAllLanguages) {
  const char* const kAll[] = {"&",   "*",    "a",    "about", "an",   "and",  "are",   "as",
                              "be",  "by",   "com",  "edu",   "en",   "for",  "from",  "how",
                              "i",   "in",   "is",   "of",    "on",   "that", "the",   "this",
                              "to",  "was",  "what", "when",  "where", "which", "who", "why",
                              "with", "www"};
  for (const char* word : kAll) {
    EXPECT_TRUE(IsStopWord(word, kAllLanguagesStopWords)) << word;
    EXPECT_TRUE(IsStopWord(word, 5)) << word;  // they hold for every language
  }
  // The lookup compares bytes, so capitals do not match and the caller has to lowercase first.
  // "th" and "thee" differ from "the" by one letter at the end, which must not count as a match.
  for (const char* word : {"The", "WWW", "", "th", "thee", "zzz", "\xc3\xbc", "withx"}) {
    EXPECT_FALSE(IsStopWord(word, kAllLanguagesStopWords)) << word;
  }
}

TEST(StopWordsTest, WordsOfOneLanguageOnly) {
  EXPECT_TRUE(IsStopWord("und", 5));
  EXPECT_FALSE(IsStopWord("und", 4));
  // Asking with the all-languages code finds the words listed under that code, not the union of
  // all languages.
  EXPECT_FALSE(IsStopWord("und", kAllLanguagesStopWords));
  // "la" is French and Spanish, not German.
  EXPECT_TRUE(IsStopWord("la", 4));
  EXPECT_TRUE(IsStopWord("la", 14));
  EXPECT_FALSE(IsStopWord("la", 5));
  // "en" is listed for all languages as well as for French and Spanish: every
  // language finds it, whichever of its entries the search meets.
  for (int language : {0, 4, 5, 14, 26, 81}) EXPECT_TRUE(IsStopWord("en", language)) << language;
}

// IsStopWord depends on this order: its binary search needs the words sorted by strcmp, and its
// scan needs the entries of one word side by side. Strictly rising languages also rule out a
// repeated entry.
TEST(StopWordsTest, TableIsSortedAndSharesStrings) {
  size_t size;
  const StopWordEntry* table = StopWordTable(&size);
  ASSERT_GT(size, 34u);
  int all_languages = 0;
  for (size_t i = 0; i < size; ++i) {
    all_languages += table[i].language == kAllLanguagesStopWords;
    EXPECT_LE(strlen(table[i].word), 16u);
    if (i == 0) continue;
    int order = strcmp(table[i - 1].word, table[i].word);
    EXPECT_TRUE(order < 0 || (order == 0 && table[i - 1].language < table[i].language)) << i;
    if (order == 0) {
      // This compares the pointers, not the text: entries of one word share a single string.
      EXPECT_EQ(table[i - 1].word, table[i].word) << i;
    }
  }
  EXPECT_EQ(all_languages, 34);
}

TEST(LowercaseTest, AppendLowercasedUtf8) {
  // Each byte of a cut-off sequence is replaced by itself, so the two bytes \xe4\xb8 become two
  // U+FFFD of three bytes each. The output can therefore be longer than the input.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"ABC def", "abc def"},
      {"M\xc3\x9cLLER", "m\xc3\xbcller"},           // Ü
      {"\xce\xa3\xce\x91", "\xcf\x83\xce\xb1"},       // ΣΑ -> σα
      {"\xd0\x96", "\xd0\xb6"},                       // Ж -> ж
      {"\xe4\xb8\xad", "\xe4\xb8\xad"},               // 中 unchanged
      {"a\xffZ", "a\xef\xbf\xbdz"},                   // a malformed byte becomes U+FFFD
      {"X\xe4\xb8", "x\xef\xbf\xbd\xef\xbf\xbd"},     // a cut-off sequence too
  };
  for (const Case& c : cases) {
    std::string out = "keep:";
    AppendLowercasedUtf8(c.in.data(), c.in.size(), &out);
    EXPECT_EQ(out, "keep:" + c.out) << c.in;
  }
}

TEST(LowercaseTest, ToLowerRunesStopsAtReplacementCharacter) {
  std::vector<Rune> runes = {7};
  ToLowerRunes("A\xc3\x84z", &runes);
  EXPECT_THAT(runes, ElementsAre(7, 'a', 0xE4, 'z'));
  runes.clear();
  // Unlike AppendLowercasedUtf8, which replaces a malformed byte and goes on, this walk stops
  // there and drops the "Z".
  ToLowerRunes("ab\xffZ", &runes);
  EXPECT_THAT(runes, ElementsAre('a', 'b'));
  runes.clear();
  // A correctly encoded U+FFFD decodes to the same value as an error, so the walk cannot tell them
  // apart.
  ToLowerRunes("x\xef\xbf\xbdy", &runes);  // an encoded U+FFFD ends the walk too
  EXPECT_THAT(runes, ElementsAre('x'));
  runes.clear();
  ToLowerRunes("", &runes);
  EXPECT_THAT(runes, IsEmpty());
}

// Collects the variants in an empty list, so the caller sees just what was appended. The return
// value is passed on if `result` is given.
Strings Variants(const std::string& text, bool* result = nullptr) {
  Strings out;
  bool r = NormalizationVariants(text, &out);
  if (result != nullptr) *result = r;
  return out;
}

TEST(NormalizationVariantsTest, AccentFoldingAndTransliteration) {
  // Some literals are split, as in "stra\xc3\x9f" "e", because a hex escape would take the
  // following letter as one more digit. An empty replacement can leave a whole variant empty, as
  // the row with \xd1\x8a shows.
  struct Case {
    std::string in;
    Strings out;
  } cases[] = {
      {"m\xc3\xbcller", {"muller", "mueller"}},          // ü: u or ue
      {"\xc3\xbd" "a", {"ia", "ya"}},                    // ý: i sorts before y
      {"a\xcc\x81", {"a"}},                              // combining acute: removed
      {"\xd1\x8a", {"", "a"}},                           // ъ: empty first
      {"caf\xc3\xa9", {"cafe"}},
      {"\xc3\x9f", {"ss"}},                              // ß
      {"stra\xc3\x9f" "e", {"strasse"}},
      {"\xce\xb8\xce\xb5\xcf\x8c\xcf\x82", {"theos"}},   // θεός
      {"\xd0\xb6", {"j", "z", "zh"}},                    // ж: three rules
      {"\xe4\xb8\xad\xc3\xa9", {"\xe4\xb8\xad" "e"}},    // a character without rules stays
      {"\xc3\xa4\xc3\xb6", {"ao", "aeo", "aoe", "aeoe"}},  // the first position turns fastest
  };
  for (const Case& c : cases) {
    bool result = false;
    EXPECT_EQ(Variants(c.in, &result), c.out) << c.in;
    EXPECT_TRUE(result) << c.in;
  }
}

TEST(NormalizationVariantsTest, NoRuleGivesFalseAndNothing) {
  // A malformed byte counts as a character without rules. On false the list does not even receive
  // the text itself, so a caller that wants it has to add it.
  for (const std::string& text : {std::string("abc"), std::string(""), std::string("\xe4\xb8\xad"),
                                  std::string("a\xff")}) {
    Strings out = {"kept"};
    EXPECT_FALSE(NormalizationVariants(text, &out)) << text;
    EXPECT_THAT(out, ElementsAre("kept"));
  }
}

TEST(NormalizationVariantsTest, ExpansionStopsAtSixteen) {
  // Five characters of two rules each: 32 combinations, 16 produced.
  std::string text;
  for (int i = 0; i < 5; ++i) text += "\xc3\xbc";  // ü
  // With two rules each, variant i reads as a binary number whose lowest bit is the first
  // character: 1 gives "ueuuuu", 2 gives "uueuuu", and 15 sets the first four characters to "ue".
  Strings out = Variants(text);
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(out[0], "uuuuu");
  EXPECT_EQ(out[1], "ueuuuu");
  EXPECT_EQ(out[2], "uueuuu");
  EXPECT_EQ(out[15], "ueueueueu");  // the fifth position never turned
  // The cap counts what the list already held.
  Strings prefilled(14, "x");
  // Fourteen entries leave room for two variants.
  NormalizationVariants(text, &prefilled);
  EXPECT_EQ(prefilled.size(), 16u);
}

TEST(NormalizationVariantsTest, RuleTable) {
  size_t size;
  const NormalizationRule* rules = NormalizationRules(&size);
  EXPECT_EQ(size, 1003u);
  int runes = 0;
  for (size_t i = 0; i < size; ++i) {
    // Counting changes finds the distinct characters only because the rules are sorted. The 1003
    // rules cover 974 characters, so 29 are second or third rules.
    if (i == 0 || rules[i - 1].rune != rules[i].rune) ++runes;
    if (i > 0) {
      EXPECT_LE(rules[i - 1].rune, rules[i].rune);
    }
    // No ASCII character has a rule, so pure ASCII text always gets false from
    // NormalizationVariants.
    EXPECT_GE(rules[i].rune, 0x80);
  }
  EXPECT_EQ(runes, 974);
}

TEST(NormalizationVariantsTest, ConcurrentFirstUse) {
  std::vector<std::thread> threads;
  // The list has its full size before the first thread starts, so no element moves while the
  // threads write, each to its own.
  std::vector<Strings> results(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&results, t] { NormalizationVariants("m\xc3\xbcller", &results[t]); });
  }
  for (auto& thread : threads) thread.join();
  for (const Strings& r : results) EXPECT_THAT(r, ElementsAre("muller", "mueller"));
}

TEST(TextTokenizerTest, MarksStopWordsAfterLowercasing) {
  testing_segmenters::SplittingSegmenter segmenter;
  const std::string text = "The WWW of Caf\xc3\xa9 und \xe4\xb8\xad";
  // Without a language argument the tokenizer uses kAllLanguagesStopWords, so "und" is not marked
  // here; the second tokenizer, with language 5, marks it.
  TextTokenizer tokenizer(text.data(), text.size(), kTokenizerPlain, &segmenter);
  EXPECT_EQ(tokenizer.kind(), kTokenizerPlain);
  EXPECT_EQ(tokenizer.language(), kAllLanguagesStopWords);
  std::vector<Token> tokens;
  tokenizer.AllTokens(&tokens);
  ASSERT_EQ(tokens.size(), 6u);
  Strings texts;
  std::vector<bool> stop;
  for (const Token& t : tokens) {
    texts.emplace_back(t.text, t.length);  // the text itself is not lowercased
    stop.push_back(t.stop_word);
  }
  EXPECT_THAT(texts, ElementsAre("The", "WWW", "of", "Caf\xc3\xa9", "und", "\xe4\xb8\xad"));
  EXPECT_THAT(stop, ElementsAre(true, true, true, false, false, false));
  EXPECT_EQ(tokens[5].type, Token::SEGMENTED);

  TextTokenizer german(text.data(), text.size(), kTokenizerPlain, &segmenter, 5);
  tokens.clear();
  german.AllTokens(&tokens);
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_TRUE(tokens[4].stop_word);  // "und"
  EXPECT_TRUE(tokens[0].stop_word);  // words of all languages still count
}

TEST(TextTokenizerTest, NextTokenResetsTheToken) {
  const std::string text = "A.B.C x";
  TextTokenizer tokenizer(text.data(), text.size(), kTokenizerWhitespace, nullptr);
  Token token;
  // Stale values are planted to show that a caller may reuse one Token: NextToken clears them
  // before it fills in the next token. In the same way the abbreviation flag of "A.B.C" must not
  // carry over to "x".
  token.group = 5;
  token.stop_word = true;
  ASSERT_TRUE(tokenizer.NextToken(&token));
  EXPECT_TRUE(token.abbreviation);
  EXPECT_EQ(token.group, -1);
  EXPECT_FALSE(token.stop_word);
  ASSERT_TRUE(tokenizer.NextToken(&token));
  EXPECT_FALSE(token.abbreviation);
  EXPECT_EQ(std::string(token.text, token.length), "x");
  // The token is reset at the end of the text too, so its text is null and no longer points at
  // "x".
  EXPECT_FALSE(tokenizer.NextToken(&token));
  EXPECT_EQ(token.text, nullptr);
}

}  // namespace
}  // namespace flisk
