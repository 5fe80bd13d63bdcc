// Binding LangUtil's word breaker to an extension's entry points, found by
// dlsym in images that are already loaded: this executable (which exports
// the newer entry point) and a small library that the test opens itself
// (which has only the older one).
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flisk/jni/core/lang-util/lang_util.h"
#include "flisk/jni/core/lang-util/language_segmenter.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "orvane/log_capture.h"

namespace {

enum class ExtensionMode {
  kSplitAtSpaces,     // every run of non-space bytes is a word
  kNoWords,           // 0 words, but an array anyway
  kPastTheText,       // one word that reaches past the text
  kNegativeCount,
};

ExtensionMode extension_mode = ExtensionMode::kSplitAtSpaces;
int extension_calls = 0;

uint32_t* NewBounds(const std::vector<uint32_t>& values) {
  auto* bounds = static_cast<uint32_t*>(malloc((values.size() + 1) * sizeof(uint32_t)));
  for (size_t i = 0; i < values.size(); ++i) bounds[i] = values[i];
  return bounds;
}

}  // namespace

extern "C" __attribute__((visibility("default"), used)) int64_t FliskExtBreakIntoWordsV2(
    const char* text, size_t length, uint32_t** bounds) {
  ++extension_calls;
  std::vector<uint32_t> values;
  switch (extension_mode) {
    case ExtensionMode::kSplitAtSpaces: {
      size_t previous_end = 0;
      for (size_t i = 0; i < length;) {
        if (text[i] == ' ') {
          ++i;
          continue;
        }
        const size_t start = i;
        while (i < length && text[i] != ' ') ++i;
        values.push_back(static_cast<uint32_t>(start - previous_end));
        values.push_back(static_cast<uint32_t>(i - start));
        previous_end = i;
      }
      break;
    }
    case ExtensionMode::kNoWords:
      if (bounds != nullptr) *bounds = NewBounds({});
      return 0;
    case ExtensionMode::kPastTheText:
      values = {1, static_cast<uint32_t>(length)};
      break;
    case ExtensionMode::kNegativeCount:
      return -3;
  }
  if (bounds != nullptr && !values.empty()) *bounds = NewBounds(values);
  return static_cast<int64_t>(values.size() / 2);
}

namespace flisk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

std::vector<std::string> SegmentToTexts(const std::string& text) {
  LanguageSegmenter segmenter;
  SegmentedWords words = {{"stale", 5}};
  EXPECT_TRUE(segmenter.Segment(text.data(), text.size(), &words));
  std::vector<std::string> out;
  for (const SegmentedWord& word : words) out.emplace_back(word.start, word.length);
  return out;
}

class ExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    extension_mode = ExtensionMode::kSplitAtSpaces;
    extension_calls = 0;
    orvane_platform::TakeLogRecords();
  }
  void TearDown() override { LangUtil::Get()->ResetExtension(); }
};

TEST_F(ExtensionTest, BindsTheNewerEntryFromTheLoadedImages) {
  EXPECT_THAT(SegmentToTexts("foo-bar baz"), ElementsAre("foo", "bar", "baz"));
  EXPECT_EQ(0, extension_calls);

  EXPECT_TRUE(LangUtil::Get()->BindExtensionFromLoadedImages());
  EXPECT_THAT(SegmentToTexts("foo-bar baz"), ElementsAre("foo-bar", "baz"));
  EXPECT_EQ(1, extension_calls);
  EXPECT_EQ(2, LangUtil::Get()->BreakIntoWords("a-b c", 5, nullptr));
  EXPECT_EQ(2, extension_calls);

  LangUtil::Get()->ResetExtension();
  EXPECT_THAT(SegmentToTexts("foo-bar baz"), ElementsAre("foo", "bar", "baz"));
  EXPECT_EQ(2, extension_calls);
}

TEST_F(ExtensionTest, BindsThroughTheHandleOfTheMainProgram) {
  void* program = dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(nullptr, program);
  EXPECT_TRUE(LangUtil::Get()->BindExtension(program));
  EXPECT_THAT(SegmentToTexts("x.y z"), ElementsAre("x.y", "z"));
  EXPECT_EQ(1, extension_calls);
  dlclose(program);
}

TEST_F(ExtensionTest, FallsBackToTheBuiltInBreakerWhenTheExtensionFindsNoWord) {
  ASSERT_TRUE(LangUtil::Get()->BindExtensionFromLoadedImages());
  for (ExtensionMode mode : {ExtensionMode::kNoWords, ExtensionMode::kNegativeCount}) {
    extension_mode = mode;
    extension_calls = 0;
    EXPECT_THAT(SegmentToTexts("foo-bar 中"), ElementsAre("foo", "bar", "中"));
    EXPECT_EQ(1, extension_calls);
    // An empty text is not handed to the fallback.
    uint32_t* bounds = nullptr;
    EXPECT_EQ(0, LangUtil::Get()->BreakIntoWords("", 0, &bounds));
    EXPECT_EQ(nullptr, bounds);
  }
}

TEST_F(ExtensionTest, BoundsPastTheTextGiveNoWords) {
  ASSERT_TRUE(LangUtil::Get()->BindExtensionFromLoadedImages());
  extension_mode = ExtensionMode::kPastTheText;
  EXPECT_THAT(SegmentToTexts("abcd"), IsEmpty());
  // The warning, then the breaker's timing line.
  const auto records = orvane_platform::TakeLogRecords();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(5, records[0].priority);
  EXPECT_EQ("Word bounds reach past the text of 4 bytes", records[0].text);
  EXPECT_THAT(records[1].text, StartsWith("SegmentText by ICU time: "));
}

TEST_F(ExtensionTest, BindsTheOlderEntryOfALibraryTheCallerOpened) {
  void* library = dlopen(BYTE_BOUNDS_EXTENSION_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, library) << dlerror();
  // The library has no newer entry, so the older one is taken and its
  // one-byte bounds are widened.
  EXPECT_TRUE(LangUtil::Get()->BindExtension(library));
  EXPECT_THAT(orvane_platform::TakeLogRecords(), IsEmpty());
  EXPECT_THAT(SegmentToTexts("  x-y   z 中文"), ElementsAre("x-y", "z", "中文"));
  EXPECT_EQ(0, extension_calls);

  const std::string text = "ab  cde";
  uint32_t* bounds = nullptr;
  ASSERT_EQ(2, LangUtil::Get()->BreakIntoWords(text.data(), text.size(), &bounds));
  ASSERT_NE(nullptr, bounds);
  EXPECT_EQ((std::vector<uint32_t>{0, 2, 2, 3}), std::vector<uint32_t>(bounds, bounds + 4));
  free(bounds);
  EXPECT_EQ(2, LangUtil::Get()->BreakIntoWords(text.data(), text.size(), nullptr));

  // Only spaces: the older entry finds nothing, the built-in breaker neither.
  EXPECT_THAT(SegmentToTexts("   "), IsEmpty());

  LangUtil::Get()->ResetExtension();
  EXPECT_THAT(SegmentToTexts("x-y"), ElementsAre("x", "y"));
  dlclose(library);
}

TEST_F(ExtensionTest, ALibraryWithoutEntriesIsLoggedAndChangesNothing) {
  void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(nullptr, libc);
  EXPECT_TRUE(LangUtil::Get()->BindExtension(libc));
  const auto records = orvane_platform::TakeLogRecords();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(5, records[0].priority);
  EXPECT_EQ("Flisk", records[0].tag);
  EXPECT_THAT(records[0].text,
              StartsWith("Error while loading LangUtil; unable to load BreakIntoWords: "));
  EXPECT_THAT(records[0].text, ::testing::HasSubstr("FliskExtBreakIntoWords"));
  EXPECT_THAT(SegmentToTexts("x-y"), ElementsAre("x", "y"));
  EXPECT_EQ(0, extension_calls);
  dlclose(libc);
}

TEST_F(ExtensionTest, ANullHandleIsAFatalCheck) {
  EXPECT_DEATH(LangUtil::Get()->BindExtension(nullptr), "line [0-9]+: so_handle");
}

}  // namespace
}  // namespace flisk
