// Converting a language tag: a precached tag, a tag the cache holds, and a tag
// seen for the first time (a full parse), each against ICU's
// Locale::forLanguageTag on the same tags.
#include <benchmark/benchmark.h>
#include <unicode/locid.h>

#include <string>
#include <vector>

#include "i18n/identifiers/languagecodeconverter.h"

namespace {

using i18n_identifiers::LanguageCodeConverter;

const char kPrecached[] = "en-US";
const char kCached[] = "gsw-Latn-LI-u-ca-buddhist";

void BM_Precache(benchmark::State& state) {
  const LanguageCodeConverter& c = LanguageCodeConverter::GetInstance();
  for (auto _ : state) benchmark::DoNotOptimize(&c.FromOther(kPrecached));
}
BENCHMARK(BM_Precache);

void BM_Cache(benchmark::State& state) {
  const LanguageCodeConverter& c = LanguageCodeConverter::GetInstance();
  c.FromOther(kCached);
  for (auto _ : state) benchmark::DoNotOptimize(&c.FromOther(kCached));
}
BENCHMARK(BM_Cache);

// Every tag is new: a private-use part makes each one distinct. Every
// converted code lives on, so the run is bounded.
constexpr int kFreshTags = 4000;

std::vector<std::string> FreshTags(int round) {
  std::vector<std::string> tags;
  for (int i = 0; i < kFreshTags; ++i) {
    tags.push_back("sr-Latn-RS-u-nu-latn-x-r" + std::to_string(round) + "-" + std::to_string(i));
  }
  return tags;
}

void BM_FullParse(benchmark::State& state) {
  static int round = 0;
  const LanguageCodeConverter& c = LanguageCodeConverter::GetInstance();
  const std::vector<std::string> tags = FreshTags(round++);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(&c.FromOther(tags[i++]));
}
BENCHMARK(BM_FullParse)->Iterations(kFreshTags);

void IcuForLanguageTag(benchmark::State& state, const std::string& tag) {
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    benchmark::DoNotOptimize(locale.getName());
  }
}

void BM_IcuPrecachedTag(benchmark::State& state) { IcuForLanguageTag(state, kPrecached); }
BENCHMARK(BM_IcuPrecachedTag);
void BM_IcuCachedTag(benchmark::State& state) { IcuForLanguageTag(state, kCached); }
BENCHMARK(BM_IcuCachedTag);
void BM_IcuFullParseTag(benchmark::State& state) {
  IcuForLanguageTag(state, "sr-Latn-RS-u-nu-latn-x-r0-17");
}
BENCHMARK(BM_IcuFullParseTag);

}  // namespace
