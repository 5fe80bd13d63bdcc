// LanguageSegmenter: the word breaker path, an attached natural-language
// segmenter, and the conversion of word bounds into words.
#include "flisk/jni/core/lang-util/language_segmenter.h"

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "flisk/jni/core/tokenizer-impl/tokenizer_settings.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/tuxo/components/segmentation/mobile/text_segmenter.h"
#include "orvane/log_capture.h"

namespace flisk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// The words as texts, each checked to lie inside `text`.
std::vector<std::string> WordTexts(const std::string& text, const SegmentedWords& words) {
  std::vector<std::string> out;
  const char* previous_end = text.data();
  for (const SegmentedWord& word : words) {
    EXPECT_GE(word.start, previous_end);
    EXPECT_LE(word.start + word.length, text.data() + text.size());
    previous_end = word.start + word.length;
    out.emplace_back(word.start, word.length);
  }
  return out;
}

TEST(LanguageSegmenterTest, BreaksWithTheWordBreakerAndLogsItsTime) {
  LanguageSegmenter segmenter;
  const std::string text = "ab 中文";
  SegmentedWords words = {{"stale", 5}};
  orvane_platform::TakeLogRecords();
  EXPECT_TRUE(segmenter.Segment(text.data(), text.size(), &words));
  EXPECT_THAT(WordTexts(text, words), ElementsAre("ab", "中", "文"));
  EXPECT_EQ(text.data() + 3, words[1].start);
  const auto records = orvane_platform::TakeLogRecords();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(3, records[0].priority);
  EXPECT_EQ("Flisk", records[0].tag);
  EXPECT_THAT(records[0].text, MatchesRegex("SegmentText by ICU time: [0-9]+\\.[0-9]{3}ms"));
}

TEST(LanguageSegmenterTest, NoWordsIsStillSuccessWithoutATimingLine) {
  LanguageSegmenter segmenter;
  struct Case {
    std::string text;
    size_t log_lines;  // the breaker's own error line for invalid text
  } cases[] = {{"", 0}, {"--", 0}, {"  !?", 0}, {"a\xef\xbf\xbd", 1}};
  orvane_platform::TakeLogRecords();
  for (const Case& c : cases) {
    SegmentedWords words = {{"stale", 5}};
    EXPECT_TRUE(segmenter.Segment(c.text.data(), c.text.size(), &words)) << c.text;
    EXPECT_THAT(words, IsEmpty()) << c.text;
    const auto records = orvane_platform::TakeLogRecords();
    EXPECT_EQ(c.log_lines, records.size()) << c.text;
    for (const auto& record : records) EXPECT_EQ(6, record.priority);
  }
}

// A natural-language segmenter that hands out the (start, end inclusive)
// spans it was given.
class FakeTextSegmenter : public nlp_tuxo::mobile::TextSegmenter {
 public:
  struct Observed {
    bool destroyed = false;
    int calls = 0;
    std::string last_text;
  };

  FakeTextSegmenter(std::vector<std::pair<int, int>> spans, Observed* observed)
      : spans_(std::move(spans)), observed_(observed) {}
  ~FakeTextSegmenter() override { observed_->destroyed = true; }

  bool IsReady() const override { return ready_; }
  bool Segment(const std::string& text, std::vector<nlp_tuxo::mobile::Token*>* tokens) override {
    ++observed_->calls;
    observed_->last_text = text;
    for (const auto& span : spans_) {
      auto* token = new nlp_tuxo::mobile::Token();
      token->set_start(span.first);
      token->set_end(span.second);
      tokens->push_back(token);
    }
    return true;
  }

  bool ready_ = true;

 private:
  std::vector<std::pair<int, int>> spans_;
  Observed* observed_;
};

TEST(LanguageSegmenterTest, UsesAnAttachedSegmenterWhileItIsReady) {
  const std::string text = "abcdefgh ij";
  FakeTextSegmenter::Observed observed;
  // Words "abc", "defgh" and "j": different from the breaker's "abcdefgh", "ij".
  auto owned = std::make_unique<FakeTextSegmenter>(
      std::vector<std::pair<int, int>>{{0, 2}, {3, 7}, {10, 10}}, &observed);
  FakeTextSegmenter* fake = owned.get();
  {
    LanguageSegmenter segmenter;
    segmenter.AttachTextSegmenter(std::move(owned));
    SegmentedWords words;
    orvane_platform::TakeLogRecords();
    EXPECT_TRUE(segmenter.Segment(text.data(), text.size(), &words));
    EXPECT_THAT(WordTexts(text, words), ElementsAre("abc", "defgh", "j"));
    EXPECT_EQ(1, observed.calls);
    EXPECT_EQ(text, observed.last_text);
    auto records = orvane_platform::TakeLogRecords();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(3, records[0].priority);
    EXPECT_THAT(records[0].text, MatchesRegex("SegmentText by tuxo time: [0-9]+\\.[0-9]{3}ms"));

    // Not ready: the word breaker takes over, and the segmenter is not asked.
    fake->ready_ = false;
    EXPECT_TRUE(segmenter.Segment(text.data(), text.size(), &words));
    EXPECT_THAT(WordTexts(text, words), ElementsAre("abcdefgh", "ij"));
    EXPECT_EQ(1, observed.calls);
    records = orvane_platform::TakeLogRecords();
    ASSERT_EQ(1u, records.size());
    EXPECT_THAT(records[0].text, MatchesRegex("SegmentText by ICU time: .*"));

    // With the setting off an attached, ready segmenter is ignored as well.
    fake->ready_ = true;
    settings::use_text_segmenter = false;
    EXPECT_TRUE(segmenter.Segment(text.data(), text.size(), &words));
    settings::use_text_segmenter = true;
    EXPECT_THAT(WordTexts(text, words), ElementsAre("abcdefgh", "ij"));
    EXPECT_EQ(1, observed.calls);

    // An empty text asks nobody.
    EXPECT_TRUE(segmenter.Segment(text.data(), 0, &words));
    EXPECT_THAT(words, IsEmpty());
    EXPECT_EQ(1, observed.calls);
    EXPECT_FALSE(observed.destroyed);
  }
  // The segmenter owns what was attached.
  EXPECT_TRUE(observed.destroyed);
}

TEST(LanguageSegmenterTest, InconsistentSegmenterWordsGiveNoWords) {
  const std::string text = "abcdef";
  const std::vector<std::vector<std::pair<int, int>>> bad = {
      {{0, 2}, {2, 4}},  // starts at the previous word's end
      {{3, 1}},          // ends before its start
      {{0, 6}},          // ends past the text
      {{-1, 2}},         // starts before the text
  };
  for (const auto& spans : bad) {
    FakeTextSegmenter::Observed observed;
    LanguageSegmenter segmenter;
    segmenter.AttachTextSegmenter(std::make_unique<FakeTextSegmenter>(spans, &observed));
    SegmentedWords words = {{"stale", 5}};
    EXPECT_TRUE(segmenter.Segment(text.data(), text.size(), &words));
    EXPECT_THAT(words, IsEmpty());
    EXPECT_EQ(1, observed.calls);
  }
}

TEST(LanguageSegmenterTest, AttachingNullDetachesAndDestroys) {
  FakeTextSegmenter::Observed observed;
  LanguageSegmenter segmenter;
  segmenter.AttachTextSegmenter(
      std::make_unique<FakeTextSegmenter>(std::vector<std::pair<int, int>>{{0, 0}}, &observed));
  segmenter.AttachTextSegmenter(nullptr);
  EXPECT_TRUE(observed.destroyed);
  const std::string text = "xy z";
  SegmentedWords words;
  EXPECT_TRUE(segmenter.Segment(text.data(), text.size(), &words));
  EXPECT_THAT(WordTexts(text, words), ElementsAre("xy", "z"));
  EXPECT_EQ(0, observed.calls);
}

TEST(LanguageSegmenterTest, SegmentersOnSeveralThreadsShareTheBreaker) {
  orvane_platform::SetLogEcho(false);
  const std::vector<std::pair<std::string, std::vector<std::string>>> texts = {
      {"ab 中文", {"ab", "中", "文"}},
      {"東京tower 2020年", {"東", "京tower", "2020", "年"}},
      {"ไทย๚ ok", {"ไทย", "ok"}},
      {"x-y", {"x", "y"}},
  };
  std::vector<int> mismatches(texts.size(), 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < texts.size(); ++t) {
    threads.emplace_back([&, t] {
      LanguageSegmenter segmenter;
      SegmentedWords words;
      const std::string& text = texts[t].first;
      for (int i = 0; i < 500; ++i) {
        segmenter.Segment(text.data(), text.size(), &words);
        std::vector<std::string> got;
        for (const SegmentedWord& word : words) got.emplace_back(word.start, word.length);
        if (got != texts[t].second) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  orvane_platform::TakeLogRecords();
  orvane_platform::SetLogEcho(true);
  EXPECT_EQ(std::vector<int>(texts.size(), 0), mismatches);
}

}  // namespace
}  // namespace flisk
