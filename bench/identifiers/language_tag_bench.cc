// Converting a language tag: a tag seen for the first time (a full parse)
// against ICU's Locale::forLanguageTag on the same tag; a precached tag and a
// tag the cache holds against the floor of their lookups (a hash-map hit, and
// a hash-map miss followed by a locked hit).
#include <benchmark/benchmark.h>
#include <unicode/locid.h>

#include <mutex>
#include <string>
#include <unordered_map>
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

// Maps keyed like the converter's caches, holding a few hundred tags.
using TagMap = std::unordered_map<std::string, const void*>;

TagMap MapOfTags(const std::string& present) {
  TagMap map;
  for (int i = 0; i < 300; ++i) map["xx-" + std::to_string(i)] = &map;
  map[present] = &map;
  return map;
}

void BM_HashMapHit(benchmark::State& state) {
  const std::string tag = kPrecached;
  const TagMap map = MapOfTags(tag);
  for (auto _ : state) benchmark::DoNotOptimize(map.find(tag)->second);
}
BENCHMARK(BM_HashMapHit);

void BM_HashMapMissThenLockedHit(benchmark::State& state) {
  const std::string tag = kCached;
  const TagMap precache = MapOfTags("en-US");
  const TagMap cache = MapOfTags(tag);
  std::mutex mutex;
  for (auto _ : state) {
    benchmark::DoNotOptimize(precache.find(tag) == precache.end());
    std::lock_guard<std::mutex> lock(mutex);
    benchmark::DoNotOptimize(cache.find(tag)->second);
  }
}
BENCHMARK(BM_HashMapMissThenLockedHit);

void BM_IcuFullParseTag(benchmark::State& state) {
  IcuForLanguageTag(state, "sr-Latn-RS-u-nu-latn-x-r0-17");
}
BENCHMARK(BM_IcuFullParseTag);

}  // namespace
