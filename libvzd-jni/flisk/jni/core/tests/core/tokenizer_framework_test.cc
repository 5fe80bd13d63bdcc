#include <string>
#include <vector>

#include "flisk/jni/core/tests/core/test_segmenters.h"
#include "flisk/jni/core/tests/core/tokenizer_test_util.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_lang_util_segmenter.h"
#include "flisk/jni/core/tokenizer-impl/tokenizer_impl_plain.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "orvane/log_capture.h"

namespace flisk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_segmenters::SplittingSegmenter;

class TokenizerFrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvane_platform::SetLogEcho(false);
    orvane_platform::TakeLogRecords();
  }

  // Tokenizes `text` up to the token that starts at `offset` and returns it.
  Token TokenAt(TokenizerImpl* tokenizer, size_t offset) {
    Token token;
    for (;;) {
      token.Reset();
      if (!tokenizer->Next(&token)) {
        ADD_FAILURE() << "no token at " << offset;
        return token;
      }
      if (token.text == tokenizer->text() + offset) return token;
    }
  }

  std::string NextText(TokenizerImpl* tokenizer) {
    Token token;
    if (!tokenizer->Next(&token)) return "<none>";
    return DescribeToken(token);
  }

  SplittingSegmenter segmenter_;
};

TEST_F(TokenizerFrameworkTest, UnknownKindFallsBackToPlainWithOneLogLine) {
  for (int kind : {9, -1, 1000}) {
    EXPECT_THAT(TokenizeWith(kind, "foo-bar \u4e2d", &segmenter_),
                ElementsAre("foo", "bar", "\u4e2d/S"))
        << kind;
    auto records = orvane_platform::TakeLogRecords();
    ASSERT_EQ(records.size(), 1u) << kind;
    EXPECT_EQ(records[0].priority, 6);
    EXPECT_EQ(records[0].tag, "Flisk");
    EXPECT_EQ(records[0].text, "Unknown tokenizer type, assuming plain");
  }
}

TEST_F(TokenizerFrameworkTest, PlainKindsAreBuiltWithoutLogging) {
  auto word = CreateTokenizer(kTokenizerPlain, "a", 1, &segmenter_);
  auto whitespace = CreateTokenizer(kTokenizerWhitespace, "a", 1, &segmenter_);
  ASSERT_NE(dynamic_cast<TokenizerImplPlain*>(word.get()), nullptr);
  ASSERT_NE(dynamic_cast<TokenizerImplPlain*>(whitespace.get()), nullptr);
  EXPECT_EQ(static_cast<TokenizerImplPlain*>(word.get())->mode(), TokenizerImplPlain::kWordMode);
  EXPECT_EQ(static_cast<TokenizerImplPlain*>(whitespace.get())->mode(),
            TokenizerImplPlain::kWhitespaceMode);
  EXPECT_FALSE(word->HasProperty(0));
  EXPECT_THAT(orvane_platform::TakeLogRecords(), IsEmpty());
}

TEST_F(TokenizerFrameworkTest, EmptyTextHasNoToken) {
  auto tokenizer = CreateTokenizer(kTokenizerPlain, "", 0, &segmenter_);
  Token token;
  EXPECT_FALSE(tokenizer->Next(&token));
  EXPECT_EQ(token.text, nullptr);
  EXPECT_FALSE(tokenizer->Next(&token));
}

TEST_F(TokenizerFrameworkTest, ResetStartsOver) {
  const std::string text = "\u4e2d\u6587 ab cd";
  auto tokenizer = CreateTokenizer(kTokenizerPlain, text.data(), text.size(), &segmenter_);
  std::vector<std::string> first = DrainTokens(tokenizer.get(), text);
  EXPECT_THAT(first, ElementsAre("\u4e2d/S", "\u6587/S", "ab", "cd"));
  tokenizer->Reset();
  EXPECT_EQ(DrainTokens(tokenizer.get(), text), first);
  // In the middle of the run.
  tokenizer->Reset();
  EXPECT_EQ(NextText(tokenizer.get()), "\u4e2d/S");
  tokenizer->Reset();
  EXPECT_EQ(DrainTokens(tokenizer.get(), text), first);
}

TEST_F(TokenizerFrameworkTest, RewindLandsOnATokenStart) {
  const std::string text = "alpha beta gamma";
  struct Case {
    size_t n;
    const char* next;
  } cases[] = {  // inside a word, the next token start
      {0, "gamma"}, {1, "gamma"}, {3, "gamma"}, {5, "beta"}, {7, "beta"},
               {9, "beta"}, {10, "beta"}, {11, "alpha"}, {100, "alpha"}};
  for (const Case& c : cases) {
    auto tokenizer = CreateTokenizer(kTokenizerPlain, text.data(), text.size(), &segmenter_);
    Token gamma = TokenAt(tokenizer.get(), 11);
    tokenizer->Rewind(gamma, c.n);
    EXPECT_EQ(NextText(tokenizer.get()), c.next) << c.n;
  }
}

// A rewind that lands inside a token skips to the next token start; what it
// found out about the skipped token (here an abbreviation) is not the next
// token's.
TEST_F(TokenizerFrameworkTest, RewindForgetsTheSkippedToken) {
  const std::string text = "xa.b.c yy";
  auto tokenizer = CreateTokenizer(kTokenizerPlain, text.data(), text.size(), &segmenter_);
  Token yy = TokenAt(tokenizer.get(), 7);
  tokenizer->Rewind(yy, 6);  // onto "a", inside "xa.b.c"
  EXPECT_THAT(DrainTokens(tokenizer.get(), text), ElementsAre("yy"));
}

TEST_F(TokenizerFrameworkTest, RewindIntoAndAroundASegmentedRun) {
  // Offsets: ab 0-1, run 3-11 (three characters of 3 bytes), cd 13-14.
  const std::string text = "ab \u4e2d\u6587\u5b57 cd";
  struct Case {
    size_t n;
    std::vector<std::string> rest;
  } cases[] = {
      {1, {"cd"}},
      {4, {"\u5b57/S", "cd"}},
      {7, {"\u6587/S", "\u5b57/S", "cd"}},
      {10, {"\u4e2d/S", "\u6587/S", "\u5b57/S", "cd"}},
      {12, {"\u4e2d/S", "\u6587/S", "\u5b57/S", "cd"}},
      {13, {"ab", "\u4e2d/S", "\u6587/S", "\u5b57/S", "cd"}},
  };
  for (const Case& c : cases) {
    auto tokenizer = CreateTokenizer(kTokenizerPlain, text.data(), text.size(), &segmenter_);
    Token cd = TokenAt(tokenizer.get(), 13);
    tokenizer->Rewind(cd, c.n);
    EXPECT_EQ(DrainTokens(tokenizer.get(), text), c.rest) << c.n;
  }
}

TEST_F(TokenizerFrameworkTest, RewindInsideARunFromATokenOfTheRun) {
  const std::string text = "\u4e2d\u6587\u5b57";
  auto tokenizer = CreateTokenizer(kTokenizerPlain, text.data(), text.size(), &segmenter_);
  Token token;
  ASSERT_TRUE(tokenizer->Next(&token));
  token.Reset();
  ASSERT_TRUE(tokenizer->Next(&token));  // the second character
  token.type = Token::REGULAR;          // Rewind takes regular tokens only
  tokenizer->Rewind(token, 3);
  EXPECT_THAT(DrainTokens(tokenizer.get(), text), ElementsAre("\u4e2d/S", "\u6587/S", "\u5b57/S"));
}

// The delegate of one run on its own: its tokens are the run's words, and a
// rewind stops on the first word at or after the target.
TEST_F(TokenizerFrameworkTest, DelegateWalksAndRewindsTheRunsWords) {
  // The run is the first 9 bytes (three characters); " ab" follows it.
  const std::string text = "\u4e2d\u6587\u5b57 ab";
  TokenizerImplLangUtilSegmenter delegate(text.data(), 9, &segmenter_);
  ASSERT_TRUE(delegate.segmented());
  EXPECT_FALSE(delegate.AdvanceToTokenEnd());  // no word started
  EXPECT_THAT(DrainTokens(&delegate, text), ElementsAre("\u4e2d/S", "\u6587/S", "\u5b57/S"));
  EXPECT_EQ(delegate.cursor(), delegate.text_end());

  struct Case {
    size_t token_offset, n;
    std::vector<std::string> rest;
  } cases[] = {
      {6, 0, {"\u5b57/S"}},
      {6, 2, {"\u5b57/S"}},                          // mid-character: the next word
      {6, 3, {"\u6587/S", "\u5b57/S"}},               // on a word start
      {6, 6, {"\u4e2d/S", "\u6587/S", "\u5b57/S"}},   // back to the run start
      {6, 50, {"\u4e2d/S", "\u6587/S", "\u5b57/S"}},
      {10, 1, {}},                                   // at the run end: all words used
      {10, 4, {"\u5b57/S"}},
  };
  for (const Case& c : cases) {
    Token token;
    token.text = text.data() + c.token_offset;
    delegate.Rewind(token, c.n);
    EXPECT_EQ(DrainTokens(&delegate, text), c.rest) << c.token_offset << " " << c.n;
  }
}

// A segmenter whose run ends in an empty word: the first character is a word,
// then an empty word stands at the run end.
class EmptyLastWordSegmenter : public LanguageSegmenter {
 public:
  bool Segment(const char* text, size_t length, SegmentedWords* words) override {
    words->assign({{text, 3}, {text + length, 0}});
    return true;
  }
};

// The delegate is rewound to its run end while the unsegmented rewind stops
// inside the run (after a Thai currency sign, which starts no word): the
// parent follows the delegate and says so.
TEST_F(TokenizerFrameworkTest, DelegateRewoundToItsEndTakesTheParentAlong) {
  // Offsets: x 0, run 2-10 (three characters of 3 bytes), y 12.
  const std::string text = "x \u0e44\u0e3f\u0e17 y";
  EmptyLastWordSegmenter segmenter;
  auto tokenizer = CreateTokenizer(kTokenizerPlain, text.data(), text.size(), &segmenter);
  Token y = TokenAt(tokenizer.get(), 12);
  orvane_platform::TakeLogRecords();
  tokenizer->Rewind(y, 4);  // the target is the last character of the run
  auto records = orvane_platform::TakeLogRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].priority, 5);
  EXPECT_EQ(records[0].text, "Delegate rewound to end, but not parent.");
  EXPECT_EQ(tokenizer->cursor(), text.data() + 11);
  EXPECT_THAT(DrainTokens(tokenizer.get(), text), ElementsAre("y"));
}

using TokenizerFrameworkDeathTest = TokenizerFrameworkTest;

TEST_F(TokenizerFrameworkDeathTest, RewindChecksItsToken) {
  const std::string text = "ab cd";
  auto tokenizer = CreateTokenizer(kTokenizerPlain, text.data(), text.size(), &segmenter_);
  Token token;
  token.text = text.data() + 3;
  token.type = Token::SEGMENTED;
  EXPECT_DEATH(tokenizer->Rewind(token, 1),
               "E\\(check-fail\\) [0-9.]+: File .* line [0-9]+: "
               "\\(token\\.type\\) == \\(Token::REGULAR\\) failed: 1 vs 0\n");
  token.type = Token::REGULAR;
  token.text = text.data() + text.size();
  EXPECT_DEATH(tokenizer->Rewind(token, 1),
               ": cursor_ >= text_ && cursor_ < text_end_\n"
               "E\\(check-fail\\) [0-9.]+: cursor 0x[0-9a-f]+ s 0x[0-9a-f]+ e 0x[0-9a-f]+\n");
}

// Exposes the unsegmented slots to reach the checks a correct caller never
// trips.
class ProbePlain : public TokenizerImplPlain {
 public:
  using TokenizerImplPlain::TokenizerImplPlain;
  bool EndSingleCharacterInsideRun() {
    EnterSegmentedRegion();
    return AdvanceToTokenEndUnsegmented(0, 0);
  }
};

TEST_F(TokenizerFrameworkDeathTest, SingleCjkCharacterInsideARunIsFatal) {
  const std::string text = "\u4e2d\u6587";
  ProbePlain probe(text.data(), text.size(), &segmenter_);
  EXPECT_DEATH(probe.EndSingleCharacterInsideRun(), ": !in_segmented_region_\n");
}

// A segmenter whose word runs past the end of the text it was given.
class OverlongSegmenter : public LanguageSegmenter {
 public:
  bool Segment(const char* text, size_t length, SegmentedWords* words) override {
    words->assign({{text, length + 1}});
    return true;
  }
};

TEST_F(TokenizerFrameworkDeathTest, WordPastItsRunIsFatal) {
  const std::string text = "\u4e2d\u6587 x";
  OverlongSegmenter overlong;
  auto tokenizer = CreateTokenizer(kTokenizerPlain, text.data(), text.size(), &overlong);
  Token token;
  EXPECT_DEATH(tokenizer->Next(&token), ": \\(cursor_\\) <= \\(text_end_\\) failed: 0x[0-9a-f]+ vs 0x[0-9a-f]+\n");
}

}  // namespace
}  // namespace flisk
