/*
 * Times a switch of the offline message language and the formatting of a distance, each next to a
 * lower baseline: plain inflation of the same catalog, and a bare ICU number format. The catalog
 * is picked by scanning the built-in resources for the largest "_ALL/" entry, and its name also
 * gives the language to switch to. Both catalog benchmarks report throughput in inflated bytes, so
 * their rates can be compared directly.
 */
#include <stdint.h>

#include <memory>
#include <string>

#include "benchmark/benchmark.h"
#include "offline/common/compression/compression.h"
#include "offline/routing/describer/distance_formatter.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/resource_loader.h"
#include "offline/routing/describer/testing/test_localization.h"
#include "unicode/numfmt.h"

namespace {

using carmo_vzd_offline::routing::OfflineLocalization;

using carmo_vzd_offline::common::BuiltInResource;
using carmo_vzd_offline::common::BuiltInResources;
using carmo_vzd_offline::common::kBuiltInResourceCount;

// Reads the last four bytes as a little-endian number, where a gzip stream keeps its uncompressed
// length: 00 10 02 00 gives 0x00021000, or 135168. The resource must hold at least four bytes.
uint32_t InflatedSize(const BuiltInResource& r) {
  const uint8_t* end = r.data + r.size;
  return static_cast<uint32_t>(end[-4]) | static_cast<uint32_t>(end[-3]) << 8 |
         static_cast<uint32_t>(end[-2]) << 16 | static_cast<uint32_t>(end[-1]) << 24;
}

// The largest built-in catalog for all regions of a language: the one a
// language switch inflates and parses alone.
const BuiltInResource& LargestCatalog() {
  const BuiltInResource* largest = &BuiltInResources[0];
  for (size_t i = 0; i < kBuiltInResourceCount; ++i) {
    const BuiltInResource& r = BuiltInResources[i];
    if (std::string(r.name).find("_ALL/") != std::string::npos &&
        InflatedSize(r) > InflatedSize(*largest))
      largest = &r;
  }
  return *largest;
}

// "offline/routing/localization/<language>_ALL/messages.offline_catalog".
std::string LanguageOf(const BuiltInResource& r) {
  const std::string name = r.name;
  // 13 is the length of "localization/". For "offline/routing/localization/fr_ALL/..." the match
  // is at 16, so start is 29; "_ALL/" is at 31, which leaves the two characters "fr".
  const size_t start = name.find("localization/") + 13;
  return name.substr(start, name.find("_ALL/") - start);
}

void BM_SetLanguage(benchmark::State& state) {
  const BuiltInResource& catalog = LargestCatalog();
  const std::string language = LanguageOf(catalog);
  OfflineLocalization localization;
  for (auto _ : state) {
    localization.SetLanguage(language, "ALL");
    benchmark::DoNotOptimize(localization.GetMessage(11814, ""));
    localization.SetLanguage("en", "ALL");  // drops the tables: the next switch reloads
  }
  state.SetLabel(language);
  // Only the large catalog's bytes are counted, though the time also covers the switch back to
  // "en".
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * InflatedSize(catalog)));
}
BENCHMARK(BM_SetLanguage);

void BM_InflateSameBytes(benchmark::State& state) {
  const BuiltInResource& catalog = LargestCatalog();
  // Sized to the exact inflated length and allocated once, so the loop times the inflation without
  // any allocation of the output buffer.
  std::string out(InflatedSize(catalog), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(carmo_vzd_offline::common::ZlibInflateToBuffer(
        reinterpret_cast<const char*>(catalog.data), catalog.size, &out[0], out.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_InflateSameBytes);

void BM_FormatDistanceText(benchmark::State& state) {
  wendric::FakeLocalization localization("fr");
  wendric::DistanceFormatter formatter(0, icu::Locale("fr", "FR"), &localization);
  std::string out;
  double meters = 1234;
  for (auto _ : state) {
    formatter.FormatDistanceText(meters, &out);
    benchmark::DoNotOptimize(out.data());
    // A new distance each pass, so no pass repeats the previous one's input; BM_IcuNumberFormat
    // moves by the same metre, as 0.001 km.
    meters += 1;
  }
}
BENCHMARK(BM_FormatDistanceText);

void BM_IcuNumberFormat(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createInstance(icu::Locale("fr", "FR"), status));
  // Minimum and maximum together fix one decimal: 1.234 comes out as "1,2" in French.
  format->setMinimumFractionDigits(1);
  format->setMaximumFractionDigits(1);
  double km = 1.234;
  for (auto _ : state) {
    icu::UnicodeString text;
    format->format(km, text);
    benchmark::DoNotOptimize(text.length());
    km += 0.001;
  }
}
BENCHMARK(BM_IcuNumberFormat);

}  // namespace
