#include "i18n/identifiers/languageinfo.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <thread>
#include <vector>

#include "alloc/allocation_probe.h"

namespace i18n_identifiers {
namespace {

const LanguageCode& Code(const char* tag) { return LanguageCodeConverter::GetInstance().FromOther(tag); }

std::string TagOrNull(const LanguageCode* code) { return code == nullptr ? "(null)" : code->ToString(); }

TEST(LanguageInfo, LikelySubtags) {
  struct Case {
    const char* tag;
    const char* maximized;
    const char* minimized;
  } cases[] = {
      {"en", "en-Latn-US", "en"},
      {"en-Latn-US", "en-Latn-US", "en"},
      {"zh-TW", "zh-Hant-TW", "zh-TW"},
      {"zh-Hant-TW", "zh-Hant-TW", "zh-TW"},
      {"zh-Hant", "zh-Hant-TW", "zh-Hant"},  // no region: zh-TW is never tried
      {"zh", "zh-Hans-CN", "zh"},
      {"und", "en-Latn-US", "und"},  // trials keep the code's own language
      {"sr-ME", "sr-Latn-ME", "sr-ME"},
      {"sr-Latn", "sr-Latn-RS", "sr-Latn"},
      {"iw", "iw-Hebr-IL", "iw"},
      {"he", "iw-Hebr-IL", "iw"},
      {"und-Hebr", "iw-Hebr-IL", "und-Hebr"},
      {"und-AQ", "und-Latn-AQ", "und-AQ"},
      {"yi", "yi-Hebr-001", "yi"},
      {"mo", "ro-Latn-MD", "ro-MD"},
      {"en-ZZ", "en-Latn-US", "en"},  // an explicit ZZ counts as no region
      {"de-u-co-phonebk", "de-Latn-DE-u-co-phonebk", "de-u-co-phonebk"},
      {"en-US-POSIX", "en-Latn-US-POSIX", "en-POSIX"},
      {"x-bork", "(null)", "(null)"},
      {"qaa", "(null)", "(null)"},
  };
  const LanguageInfo& info = LanguageInfo::GetInstance();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tag);
    EXPECT_EQ(k.maximized, TagOrNull(info.GetMaximized(Code(k.tag))));
    EXPECT_EQ(k.minimized, TagOrNull(info.GetMinimized(Code(k.tag))));
  }
  // Forms are shared codes, and stay the same on later calls.
  EXPECT_EQ(&Code("en-Latn-US"), info.GetMaximized(Code("en")));
  EXPECT_EQ(info.GetMaximized(Code("en")), info.GetMaximized(Code("en")));
}

TEST(LanguageInfo, ScriptsAndDirection) {
  const LanguageInfo& info = LanguageInfo::GetInstance();
  struct Case {
    const char* tag;
    const char* script;
    bool rtl;
  } cases[] = {
      {"ar", "Arab", true},       {"iw", "Hebr", true},     {"ur", "Arab", true},
      {"en", "Latn", false},      {"fa-AF", "Arab", true},  {"az-Arab", "Arab", true},
      {"az", "Latn", false},      {"ja", "Jpan", false},    {"und-Phlv", "Phlv", true},
      {"x-bork", "Zzzz", false},  {"qaa", "Zzzz", false},   {"pa-PK", "Arab", true},
      {"sr-Latn", "Latn", false}, {"", "Zzzz", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tag);
    EXPECT_EQ(k.script, ScriptCodeConverter::GetInstance().ToOther(info.GetScript(Code(k.tag))));
    EXPECT_EQ(k.rtl, info.IsRightToLeft(Code(k.tag)));
  }
}

// The likely-subtags cache takes the language converter's lock inside its own;
// many threads asking about new tags at once exercise that order.
TEST(LanguageInfo, ConcurrentQueries) {
  const char* const tags[] = {"pt-MZ", "ky-CN", "tg-PK", "ms-CC", "uz-AF", "ha-SD", "kk-AF", "zh-PA"};
  std::vector<std::thread> threads;
  std::vector<std::string> results(8 * 8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 8; ++i) {
        const char* tag = tags[(i + t) % 8];
        results[t * 8 + (i + t) % 8] = TagOrNull(LanguageInfo::GetInstance().GetMaximized(Code(tag)));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 1; t < 8; ++t) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(results[i], results[t * 8 + i]);
  }
  EXPECT_EQ("uz-Arab-AF", results[4]);
  EXPECT_EQ("zh-Hant-PA", results[7]);
}

// Past its bound the likely-subtags cache keeps nothing: asking about many
// new tags from many threads leaves no memory behind.
TEST(LanguageInfo, BoundedCacheKeepsMemoryFlat) {
  if (!orv_testing::AllocationProbe::Available()) GTEST_SKIP() << "needs the sanitizer's hooks";
  constexpr int kThreads = 8;
  constexpr int kTagsPerThread = 250;
  const int32_t saved = FLAGS_language_code_cache_capacity;
  std::vector<const LanguageCode*> codes;
  for (int i = 0; i < kThreads * kTagsPerThread; ++i) {
    char tag[32];
    snprintf(tag, sizeof(tag), "en-x-77%06x", i);
    codes.push_back(&Code(tag));
  }
  FLAGS_language_code_cache_capacity = 0;
  {
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    orv_testing::AllocationProbe probe;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = t * kTagsPerThread; i < (t + 1) * kTagsPerThread; ++i) {
          LanguageInfo::GetInstance().GetMaximized(*codes[i]);
          LanguageInfo::GetInstance().GetMinimized(*codes[i]);
        }
      });
    }
    for (std::thread& t : threads) t.join();
    // Threads keep a little runtime state; forms kept per tag would be far more.
    EXPECT_LT(probe.live_bytes(), 16 << 10);
  }
  FLAGS_language_code_cache_capacity = saved;
  // Nothing was kept for those tags: within the bound they are computed afresh.
  EXPECT_EQ(codes[0], LanguageInfo::GetInstance().GetMinimized(*codes[0]));
  EXPECT_EQ("en-Latn-US-x-77000000", TagOrNull(LanguageInfo::GetInstance().GetMaximized(*codes[0])));
}

}  // namespace
}  // namespace i18n_identifiers
