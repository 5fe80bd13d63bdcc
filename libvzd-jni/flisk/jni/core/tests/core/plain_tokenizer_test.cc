/*
 * Feeds short texts to the plain and whitespace tokenizers and compares the tokens in the notation
 * of TokenizeWith, where /A marks an abbreviation and /S a segmented token. The segmenter is
 * passed in, so the tests can try one that splits predictably, one that fails, the built-in one
 * and none. SplittingSegmenter records every text it receives, which shows what the tokenizer
 * hands over and how often. The fixture is built anew for each test, so that record starts empty.
 */
#include <string>
#include <vector>

#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "flisk/jni/core/tests/core/test_segmenters.h"
#include "flisk/jni/core/tests/core/tokenizer_test_util.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_settings.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "orvane/log_capture.h"

namespace flisk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_segmenters::FailingSegmenter;
using testing_segmenters::SplittingSegmenter;
using Tokens = std::vector<std::string>;

// A text and the tokens expected from it, in order; an empty list means that the text holds no
// word.
struct Case {
  const char* text;
  Tokens tokens;
};

class PlainTokenizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvane_platform::SetLogEcho(false);
    // Some tests compare the complete log, so older records have to go.
    orvane_platform::TakeLogRecords();
  }
  SplittingSegmenter segmenter_;
};

// Single letters joined by dots or spaces form one abbreviation, and a longer word ends it: "a b
// cd" gives "a b" and "cd". The last dot is kept when the abbreviation has inner dots and a space
// follows, as in "U.S.A. was", while "a. b" gives two ordinary tokens.
TEST_F(PlainTokenizerTest, WordMode) {
  // Some signs belong to a word only by position. An apostrophe needs a letter behind it and is
  // taken once, so "rock'n'roll" splits after "rock'n" and "it'" loses its own. A percent sign
  // stays in "100% sure" but not in "50%off", where a letter follows.
  const Case cases[] = {
      {"", {}},
      {"--- ,,,", {}},
      {"U.S.A. was", {"U.S.A./A", "was"}},
      {"e.g. this", {"e.g./A", "this"}},
      {"a. b", {"a", "b"}},
      {"a.b.c", {"a.b.c/A"}},
      {"U.S, x", {"U.S/A", "x"}},
      {"U.S.A.\nwas", {"U.S.A./A", "was"}},  // any ASCII space ends a dotted abbreviation
      {"a.b\tc", {"a.b/A", "c"}},
      {"A B C", {"A B C/A"}},
      {"a b cd", {"a b/A", "cd"}},
      {"see A B, then", {"see", "A B/A", "then"}},
      {"I am", {"I", "am"}},
      {"don't stop", {"don't", "stop"}},
      {"rock'n'roll", {"rock'n", "roll"}},
      {"don\u2019t", {"don\u2019t"}},
      {"it'", {"it"}},
      {"c++ rocks", {"c++", "rocks"}},
      {"a+b", {"a", "b"}},
      {"100% sure", {"100%", "sure"}},
      {"50%off", {"50", "off"}},
      {"US$5", {"US", "5"}},
      {"a$", {"a$"}},
      {"x$. y", {"x$", "y"}},
      {"foo-bar", {"foo", "bar"}},
      {"AT&T snake_case", {"AT&T", "snake_case"}},
      {"  lead", {"lead"}},
      {"caf\u00e9 na\u0308ive", {"caf\u00e9", "na\u0308ive"}},
      {"abc\u4e2d\u6587", {"abc", "\u4e2d/S", "\u6587/S"}},
      {"\u4e2d\u6587abc", {"\u4e2d/S", "\u6587/S", "abc"}},
      {"x \u3053\u308c\u306f y", {"x", "\u3053/S", "\u308c/S", "\u306f/S", "y"}},
      {"\u0e20\u0e32\u0e29\u0e32 \u0e44\u0e17\u0e22", {"\u0e20\u0e32\u0e29\u0e32/S", "\u0e44\u0e17\u0e22/S"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TokenizeWith(kTokenizerPlain, c.text, &segmenter_), c.tokens) << c.text;
  }
}

TEST_F(PlainTokenizerTest, WhitespaceMode) {
  const Case cases[] = {
      {"", {}},
      {"foo-bar baz", {"foo-bar", "baz"}},
      {"(abc)", {"abc)"}},
      {"  x\ty\nz ", {"x", "y", "z"}},
      {"c++ 100%", {"c++", "100%"}},
      {"abc\u4e2d\u6587 d", {"abc\u4e2d\u6587", "d"}},
      {"\u4e2d\u6587 d", {"\u4e2d/S", "\u6587/S", "d"}},
      {"U.S.A. was", {"U.S.A./A", "was"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TokenizeWith(kTokenizerWhitespace, c.text, &segmenter_), c.tokens) << c.text;
  }
}

TEST_F(PlainTokenizerTest, TokenStartsAtFirstWordStart) {
  const std::string text = "  lead";
  auto tokenizer = CreateTokenizer(kTokenizerPlain, text.data(), text.size(), &segmenter_);
  Token token;
  ASSERT_TRUE(tokenizer->Next(&token));
  // The token points into the caller's buffer, here behind the two spaces, so the text has to
  // outlive the token.
  EXPECT_EQ(token.text, text.data() + 2);
  EXPECT_EQ(token.length, 4u);
  EXPECT_EQ(token.group, -1);
  EXPECT_FALSE(token.stop_word);
  token.Reset();
  EXPECT_FALSE(tokenizer->Next(&token));
}

// A run is handed over whole and once, although it yields several tokens. The Latin words between
// the runs are not handed over.
TEST_F(PlainTokenizerTest, EachRunIsSegmentedOnce) {
  TokenizeWith(kTokenizerPlain, "ab \u4e2d\u6587 cd \u0e44\u0e17\u0e22", &segmenter_);
  EXPECT_THAT(segmenter_.runs, ElementsAre("\u4e2d\u6587", "\u0e44\u0e17\u0e22"));
}

// A Thai run may end in characters of no word (U+0E3F, Thai punctuation);
// the text after the run is still tokenized.
TEST_F(PlainTokenizerTest, ThaiRunEndingInPunctuationDoesNotStopTokenizing) {
  // U+0E3F and U+0E5A pass IsThaiChar but not IsWordChar, so they belong to the run while no
  // segmented word covers them. The tokenizer has to step over this rest to reach "abc". In the
  // last row a CJK character follows at once.
  const Case cases[] = {
      {"\u0e44\u0e17\u0e22\u0e3f abc", {"\u0e44\u0e17\u0e22/S", "abc"}},
      {"\u0e44\u0e17\u0e22\u0e5a abc def", {"\u0e44\u0e17\u0e22/S", "abc", "def"}},
      {"\u0e3f abc", {"abc"}},
      {"x \u0e5a\u0e5b", {"x"}},
      {"\u0e44\u0e17\u0e22\u0e3f\u4e2d abc", {"\u0e44\u0e17\u0e22/S", "\u4e2d/S", "abc"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TokenizeWith(kTokenizerPlain, c.text, &segmenter_), c.tokens) << c.text;
  }
}

TEST_F(PlainTokenizerTest, ThaiIsPlainTextWithoutThaiSegmentation) {
  settings::thai_segmentation = false;
  Tokens tokens = TokenizeWith(kTokenizerPlain, "\u0e44\u0e17\u0e22 x", &segmenter_);
  // The global setting is restored before the checks, so that later tests find it on.
  settings::thai_segmentation = true;
  EXPECT_THAT(tokens, ElementsAre("\u0e44\u0e17\u0e22", "x"));
  EXPECT_THAT(segmenter_.runs, IsEmpty());
}

TEST_F(PlainTokenizerTest, FailedSegmentationGivesSingleCharacters) {
  FailingSegmenter failing;
  // After a failure CJK characters become tokens one by one, whereas the Thai run stays one
  // ordinary word without /S.
  EXPECT_THAT(TokenizeWith(kTokenizerPlain, "ab\u4e2d\u6587 \u0e44\u0e17\u0e22", &failing),
              ElementsAre("ab", "\u4e2d/S", "\u6587/S", "\u0e44\u0e17\u0e22"));
  std::vector<std::string> logged;
  for (const auto& record : orvane_platform::TakeLogRecords()) {
    EXPECT_EQ(record.priority, 5);
    EXPECT_EQ(record.tag, "Flisk");
    logged.push_back(record.text);
  }
  // Every attempt to enter the run segments it again (Next, the token start
  // and the token end each try).
  const std::string both = "Failed to segment CJK in \u4e2d\u6587";
  const std::string second = "Failed to segment CJK in \u6587";
  // Three lines come from the whole run, three from the character left after the first token, and
  // one from the Thai run.
  EXPECT_THAT(logged, ElementsAre(both, both, both, second, second, second,
                                  "Failed to segment CJK in \u0e44\u0e17\u0e22"));
}

// A null segmenter is a valid choice and not a failure, so nothing is logged.
TEST_F(PlainTokenizerTest, WithoutSegmenterCjkCharactersStandAlone) {
  EXPECT_THAT(TokenizeWith(kTokenizerPlain, "\u4e2d\u6587x", nullptr),
              ElementsAre("\u4e2d/S", "\u6587/S", "x"));
  EXPECT_THAT(orvane_platform::TakeLogRecords(), IsEmpty());
}

// The real segmenter has to agree with SplittingSegmenter on these texts, including the dropped
// U+0E3F at the end of the Thai run.
TEST_F(PlainTokenizerTest, BuiltInWordBreakerSplitsCjkRuns) {
  LanguageSegmenter segmenter;
  EXPECT_THAT(TokenizeWith(kTokenizerPlain, "abc\u4e2d\u6587", &segmenter),
              ElementsAre("abc", "\u4e2d/S", "\u6587/S"));
  EXPECT_THAT(TokenizeWith(kTokenizerPlain, "\u0e20\u0e32\u0e29\u0e32\u0e3f x", &segmenter),
              ElementsAre("\u0e20\u0e32\u0e29\u0e32/S", "x"));
}

// \xff never begins a sequence, \xc3 lacks its second byte, and \xe4\xb8 is cut off by the end of
// the text. Such bytes end a word in the plain tokenizer, but the whitespace tokenizer keeps them
// in the token.
TEST_F(PlainTokenizerTest, MalformedBytesAreNoWords) {
  const std::string text = "ab\xff\xc3 c\xe4\xb8";
  EXPECT_THAT(TokenizeWith(kTokenizerPlain, text, &segmenter_), ElementsAre("ab", "c"));
  EXPECT_THAT(TokenizeWith(kTokenizerWhitespace, text, &segmenter_),
              ElementsAre("ab\xff\xc3", "c\xe4\xb8"));
}

}  // namespace
}  // namespace flisk
