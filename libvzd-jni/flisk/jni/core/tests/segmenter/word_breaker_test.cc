// The built-in word breaker, as called directly and through LangUtil.
#include "flisk/jni/core/lang-util/word_breaker.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "flisk/jni/core/lang-util/extendable.h"
#include "flisk/jni/core/lang-util/lang_util.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "orvane/log_capture.h"

namespace flisk {
namespace {

using ::testing::IsEmpty;

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

struct Broken {
  int64_t count;
  Pairs pairs;                     // (gap, length)
  std::vector<std::string> words;  // the texts the pairs describe
};

// Each gap counts from the end of the word before, so the running offset adds the gap, then the
// length: for "ab 中文" the pairs (0,2), (1,3), (0,3) cut words starting at bytes 0, 3 and 6. Bytes
// after the last word appear in no pair.
Broken Break(int64_t (*breaker)(const char*, size_t, uint32_t**), const std::string& text) {
  Broken out;
  uint32_t* bounds = reinterpret_cast<uint32_t*>(&out);  // must be overwritten
  out.count = breaker(text.data(), text.size(), &bounds);
  if (out.count > 0) {
    size_t offset = 0;
    for (int64_t k = 0; k < out.count; ++k) {
      out.pairs.emplace_back(bounds[2 * k], bounds[2 * k + 1]);
      offset += bounds[2 * k];
      out.words.push_back(text.substr(offset, bounds[2 * k + 1]));
      offset += bounds[2 * k + 1];
    }
    // The array belongs to the caller once the count is positive. It is released with free, so a
    // breaker has to take it from malloc or a relative.
    free(bounds);
  } else {
    // With no words nothing is handed over: bounds has to come back null, and its non-null start
    // value makes this a real check.
    EXPECT_EQ(nullptr, bounds) << text;
  }
  return out;
}

// Gives the member function the same plain signature as BuiltinBreakIntoWords, so that both
// pointers have one type and fit in the same braced loop list.
int64_t BreakThroughLangUtil(const char* text, size_t length, uint32_t** bounds) {
  return LangUtil::Get()->BreakIntoWords(text, length, bounds);
}

struct SpanCase {
  const char* name;
  std::string text;
  std::vector<std::string> words;
  Pairs pairs;  // empty: only the words are checked
};

// Mixed scripts: Latin, CJK (ideographs, kana, Hangul), Thai, digits,
// punctuation, marks and characters in no class.
const std::vector<SpanCase>& SpanCases() {
  // Built on the first call and kept for the life of the process, so no destructor runs at exit.
  // Gaps and lengths are in bytes: in the Thai row that ends in "ok", the gap of 4 is a three-byte
  // punctuation mark plus a space.
  static const auto* cases = new std::vector<SpanCase>{
      {"empty", "", {}, {}},
      {"latin and ideographs", "ab 中文", {"ab", "中", "文"}, {{0, 2}, {1, 3}, {0, 3}}},
      {"latin after ideograph joins it", "中文abc", {"中", "文abc"}, {{0, 3}, {0, 6}}},
      {"ideograph after latin", "abc中", {"abc", "中"}, {{0, 3}, {0, 3}}},
      {"punctuation only", "--", {}, {}},
      {"punctuation and digits", "Hello, world! 123", {"Hello", "world", "123"},
       {{0, 5}, {2, 5}, {2, 3}}},
      {"digits around a full stop", "12.5kg", {"12", "5kg"}, {{0, 2}, {1, 3}}},
      {"digits then ideograph", "東京tower 2020年", {"東", "京tower", "2020", "年"},
       {{0, 3}, {0, 8}, {1, 4}, {0, 3}}},
      {"hangul syllables are one word each", "서울 시", {"서", "울", "시"}, {{0, 3}, {0, 3}, {1, 3}}},
      {"katakana", "カナ!", {"カ", "ナ"}, {{0, 3}, {0, 3}}},
      {"thai letters and marks are one word", "สวัสดีครับ", {"สวัสดีครับ"}, {{0, 30}}},
      {"thai run ending in punctuation", "ไทย๚ ok", {"ไทย", "ok"}, {{0, 9}, {4, 2}}},
      {"thai run ending in the baht sign", "ราคา฿5", {"ราคา", "5"}, {{0, 12}, {3, 1}}},
      {"thai between ideographs", "中ไทย文", {"中ไทย", "文"}, {{0, 12}, {0, 3}}},
      {"cyrillic with hyphen", "Москва-река", {"Москва", "река"}, {{0, 12}, {1, 8}}},
      {"ampersand and low line are word characters", "AT&T snake_case", {"AT&T", "snake_case"},
       {{0, 4}, {1, 10}}},
      {"combining mark stays in the word", "e\xcc\x81t\xc3\xa9!", {"e\xcc\x81t\xc3\xa9"}, {{0, 6}}},
      {"zero byte separates", std::string("a\0b", 3), {"a", "b"}, {{0, 1}, {1, 1}}},
      {"emoji separates", "hi\xf0\x9f\x98\x80there", {"hi", "there"}, {{0, 2}, {4, 5}}},
      {"supplementary ideograph", "\xf0\xa0\x80\x80x", {"\xf0\xa0\x80\x80x"}, {{0, 5}}},
      {"code point in no class", "a\xf0\xb0\x80\x80z", {"a", "z"}, {{0, 1}, {4, 1}}},
      {"leading and trailing gaps", "  (word)  ", {"word"}, {{3, 4}}},
  };
  return *cases;
}

TEST(WordBreakerTest, MixedScriptSpans) {
  // Drops records left by earlier tests, so that the check at the end sees just what this test
  // logged.
  orvane_platform::TakeLogRecords();
  for (const SpanCase& c : SpanCases()) {
    SCOPED_TRACE(c.name);
    for (auto* breaker : {&BuiltinBreakIntoWords, &BreakThroughLangUtil}) {
      const Broken broken = Break(breaker, c.text);
      EXPECT_EQ(static_cast<int64_t>(c.words.size()), broken.count);
      EXPECT_EQ(c.words, broken.words);
      // The rows without words have no pairs either; for them the count of 0 and the null bounds
      // checked in Break are enough.
      if (!c.pairs.empty()) {
        EXPECT_EQ(c.pairs, broken.pairs);
      }
      // Without a bounds array only the count comes back.
      EXPECT_EQ(broken.count, breaker(c.text.data(), c.text.size(), nullptr));
    }
  }
  // Valid text logs nothing.
  EXPECT_THAT(orvane_platform::TakeLogRecords(), IsEmpty());
}

TEST(WordBreakerTest, NullOrEmptyTextGivesNoWords) {
  uint32_t* bounds = nullptr;
  // The length of 5 must not matter when the text is null, so the pointer has to be tested before
  // a byte is read.
  EXPECT_EQ(0, BuiltinBreakIntoWords(nullptr, 5, &bounds));
  EXPECT_EQ(nullptr, bounds);
  EXPECT_EQ(0, BuiltinBreakIntoWords("abc", 0, &bounds));
  EXPECT_EQ(nullptr, bounds);
  EXPECT_EQ(0, LangUtil::Get()->BreakIntoWords(nullptr, 0, &bounds));
  EXPECT_EQ(nullptr, bounds);
}

struct InvalidCase {
  const char* name;
  std::string text;
  std::string logged;  // the bytes shown after "Error getting next rune: "
};

// One bad sequence voids the whole text: "ab" and "cd" around the encoded replacement character
// are lost too, although its three bytes are well-formed UTF-8.
TEST(WordBreakerTest, InvalidUtf8GivesNoWordsAndOneLogLine) {
  // The overlong row logs just its first byte, the cut-off row both bytes that are left. The
  // literal with the stray byte is split in two because d, e and f are hex digits and would extend
  // the escape.
  const InvalidCase cases[] = {
      {"encoded replacement character", "ab \xef\xbf\xbd cd", "\xef\xbf\xbd"},
      {"stray byte", "abc\xff" "def", "\xff"},
      {"lone continuation byte", "\x80", "\x80"},
      {"overlong slash", "a\xc0\xaf", "\xc0"},
      {"character cut off by the end", "ab\xe4\xb8", "\xe4\xb8"},
      {"invalid lead byte", "\xf8\x88\x80\x80\x80", "\xf8"},
  };
  orvane_platform::TakeLogRecords();
  for (const InvalidCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto* breaker : {&BuiltinBreakIntoWords, &BreakThroughLangUtil}) {
      const Broken broken = Break(breaker, c.text);
      EXPECT_EQ(0, broken.count);
      // Through LangUtil too there is exactly one line: with nothing bound the
      // built-in breaker is not run a second time.
      const auto records = orvane_platform::TakeLogRecords();
      // Fatal on failure, since records[0] is read next. Taking the records inside the loop also
      // clears them for the next breaker.
      ASSERT_EQ(1u, records.size());
      EXPECT_EQ(6, records[0].priority);
      EXPECT_EQ("Flisk", records[0].tag);
      EXPECT_EQ("Error getting next rune: " + c.logged, records[0].text);
    }
  }
}

TEST(LangUtilTest, IsTheRegisteredLanguageExtension) {
  LangUtil* lang_util = LangUtil::Get();
  EXPECT_EQ(lang_util, LangUtil::Get());
  EXPECT_STREQ("Language and Locale Utilities", lang_util->Name());
  // Registered while the library loaded.
  int found = 0;
  for (ExtensionFactory factory : ExtensionFactories()) {
    // Compares addresses, so the factory has to return the shared instance and not a new one. A
    // total of 1 rules out both a missing and a doubled registration.
    if (factory() == lang_util) ++found;
  }
  EXPECT_EQ(1, found);
}

}  // namespace
}  // namespace flisk
