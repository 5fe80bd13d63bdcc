// Search and suggest latency of a loaded generation over the region fixture
// stored with 25000 kiosks in each of its four tiles ("Kiosk x<abc>" by
// i mod 1000, about 100k features), against the bare query iteration over the same
// index: the query built from the same tokens and its documents walked,
// without candidate areas, scoring, formatting or the response.
//
// Queries: 0 "xbcd" (100 kiosks), 1 "kiosk" (every kiosk), 2 "qqqq" (nothing).
// Each benchmark reports the median and the 99th percentile of its
// iterations in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "offline/search/query/query_builder.h"
#include "offline/search/service/testing/loaded_region.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr int kKiosksPerTile = 25000;
const char* const kQueries[] = {"xbcd", "kiosk", "qqqq"};

LoadedRegion& GetGeneration() {
  static LoadedRegion* g = [] {
    auto made = LoadedRegion::Create(kKiosksPerTile);
    if (!made.ok()) abort();
    return std::move(made).value().release();
  }();
  return *g;
}

// Springfield from 20 km, so that the view holds the kiosks beside it.
carmo_shared::geom::Camera WideSpringfieldCamera() {
  carmo_shared::geom::Camera camera = SpringfieldCamera();
  camera.mutable_location()->set_lat_degrees(39.75);
  camera.mutable_location()->set_altitude_meters(20000);
  return camera;
}

// Times each run of `body` and reports the median and 99th percentile.
template <typename Body>
void RunTimed(benchmark::State& state, const Body& body) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_HandlerSearch(benchmark::State& state) {
  LoadedRegion& g = GetGeneration();
  vzd::TarvexSearchRequestProto request;
  request.set_query(kQueries[state.range(0)]);
  *request.mutable_camera() = WideSpringfieldCamera();
  const common::RequestContext context;
  int places = 0;
  RunTimed(state, [&] {
    vzd::TarvexSearchResponseProto response;
    if (!g.handler->Search(context, request, &response, nullptr).ok()) abort();
    places = response.places_size();
    benchmark::DoNotOptimize(response);
  });
  state.counters["places"] = places;
}
BENCHMARK(BM_HandlerSearch)->DenseRange(0, 2)->MinTime(0.2)->Unit(benchmark::kMicrosecond);

void BM_HandlerSuggest(benchmark::State& state) {
  LoadedRegion& g = GetGeneration();
  vzd::TarvexSuggestRequestProto request;
  request.set_query(kQueries[state.range(0)]);
  *request.mutable_camera() = WideSpringfieldCamera();
  const common::RequestContext context;
  int entries = 0;
  RunTimed(state, [&] {
    vzd::TarvexSuggestResponseProto response;
    if (!g.handler->Suggest(context, request, &response, nullptr).ok()) abort();
    entries = response.suggestion_contents().suggestion_entries_size();
    benchmark::DoNotOptimize(response);
  });
  state.counters["entries"] = entries;
}
BENCHMARK(BM_HandlerSuggest)->DenseRange(0, 2)->MinTime(0.2)->Unit(benchmark::kMicrosecond);

void BM_BareQueryIteration(benchmark::State& state) {
  LoadedRegion& g = GetGeneration();
  const std::unique_ptr<QueryBuilder> builder =
      MakeQueryBuilder(&g.handler->inverted_index(), g.handler->feature_source());
  const std::string query = kQueries[state.range(0)];
  int64_t docs = 0;
  RunTimed(state, [&] {
    const TokenizedQuery tokens = g.tokenizer->Tokenize(query, false, 0);
    common::StatusOr<std::unique_ptr<Query>> built = builder->Build(tokens.tokens, "en", "", false);
    if (!built.ok()) abort();
    docs = 0;
    for (DocIterator* it = (*built)->GetDocIterator(); !it->done(); it->Next()) ++docs;
  });
  state.counters["docs"] = static_cast<double>(docs);
}
BENCHMARK(BM_BareQueryIteration)->DenseRange(0, 2)->MinTime(0.2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
