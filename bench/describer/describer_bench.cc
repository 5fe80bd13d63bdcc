#include <memory>
#include <string>

#include "benchmark/benchmark.h"
#include "offline/common/compression/compression.h"
#include "offline/routing/describer/distance_formatter.h"
#include "offline/routing/describer/localization.h"
#include "offline/routing/describer/testing/test_localization.h"
#include "unicode/numfmt.h"

namespace {

using carmo_vzd_offline::routing::MessageCatalogPath;
using carmo_vzd_offline::routing::OfflineLocalization;

// A catalog as large as the largest built-in one may be: 711 records just
// under 100,000 bytes in all.
std::string LargestCatalog() {
  std::string records;
  for (int id = 10000; id < 10711; ++id) {
    std::string text = "Texte traduit numéro " + std::to_string(id) +
                       " avec %1$s et <turn side='LEFT'>gauche</turn>";
    while (text.size() < 125) text += " ·";
    records += std::to_string(id) + " " + text + std::string(1, '\0');
  }
  return records;
}

void BM_SetLanguage(benchmark::State& state) {
  const std::string records = LargestCatalog();
  auto loader = std::make_unique<carmo_vzd_offline::common::TestResourceLoader>();
  loader->AddCatalog(MessageCatalogPath("fr", "ALL"), records);
  OfflineLocalization localization(std::move(loader));
  for (auto _ : state) {
    localization.SetLanguage("fr", "ALL");
    benchmark::DoNotOptimize(localization.GetMessage(10000, ""));
    localization.SetLanguage("en", "ALL");  // drops the tables: the next switch reloads
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * records.size()));
}
BENCHMARK(BM_SetLanguage);

void BM_InflateSameBytes(benchmark::State& state) {
  const std::string records = LargestCatalog();
  const std::string member = carmo_vzd_offline::common::GzipMember(records);
  std::string out(records.size(), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(carmo_vzd_offline::common::ZlibInflateToBuffer(
        member.data(), member.size(), &out[0], out.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * records.size()));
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
    meters += 1;
  }
}
BENCHMARK(BM_FormatDistanceText);

void BM_IcuNumberFormat(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createInstance(icu::Locale("fr", "FR"), status));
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
