// Long queries through a loaded generation over the region fixture: search
// and suggest of queries of 25 to 1,250 words and of 10,000 characters, in
// four shapes. Each reports its peak heap growth ("peak_MB") beside its
// time; a query of any length must stay within 50 ms and 64 MB, and costs
// about what the words it reads cost alone.
//
// Shapes: 0 a repeated stop word ("the"), 1 a repeated place name
// ("springfield"), 2 random lower-case words, 3 a repeated address
// ("12 oak avenue springfield").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "offline/search/service/testing/loaded_region.h"

namespace {

std::atomic<int64_t> g_live_bytes{0};
std::atomic<int64_t> g_peak_bytes{0};

__attribute__((noinline)) void* CountedAllocate(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) return nullptr;
  const int64_t live = g_live_bytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) +
                       static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = g_peak_bytes.load(std::memory_order_relaxed);
  while (live > peak && !g_peak_bytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return p;
}
__attribute__((noinline)) void Release(void* p) {
  if (p == nullptr) return;
  g_live_bytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

// Tracks the live heap of the process, so that a query's peak can be read.
void* operator new(size_t size) {
  if (void* p = CountedAllocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace carmo_vzd_offline {
namespace search {
namespace {

constexpr size_t kLongQueryCharacters = 10000;

LoadedRegion& GetRegion() {
  static LoadedRegion* loaded = [] {
    auto made = LoadedRegion::Create();
    if (!made.ok()) abort();
    return std::move(made).value().release();
  }();
  return *loaded;
}

// `words` words of the shape, or as many as fill `characters` (cut there).
std::string LongQuery(int shape, int words, size_t characters = std::string::npos) {
  static const std::vector<std::vector<std::string>> kRepeated = {
      {"the"}, {"springfield"}, {}, {"12", "oak", "avenue", "springfield"}};
  const std::vector<std::string>& repeated = kRepeated[shape];
  std::mt19937 random(7);
  std::string query;
  for (int i = 0; i < words || (words < 0 && query.size() < characters); ++i) {
    if (!query.empty()) query += ' ';
    if (!repeated.empty()) {
      query += repeated[i % repeated.size()];
      continue;
    }
    const int letters = 2 + static_cast<int>(random() % 8);
    for (int k = 0; k < letters; ++k) query += static_cast<char>('a' + random() % 26);
  }
  if (query.size() > characters) query.resize(characters);
  return query;
}

// Runs `body` once per iteration and reports the highest heap growth seen.
template <typename Body>
void RunMeasured(benchmark::State& state, const Body& body) {
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t start = g_live_bytes.load();
    g_peak_bytes.store(start);
    body();
    peak = std::max(peak, g_peak_bytes.load() - start);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
}

void Search(benchmark::State& state, const std::string& query) {
  LoadedRegion& region = GetRegion();
  vzd::TarvexSearchRequestProto request;
  request.set_query(query);
  *request.mutable_camera() = SpringfieldCamera();
  const common::RequestContext context;
  int places = 0;
  RunMeasured(state, [&] {
    vzd::TarvexSearchResponseProto response;
    if (!region.handler->Search(context, request, &response, nullptr).ok()) abort();
    places = response.places_size();
  });
  state.counters["places"] = places;
}

void Suggest(benchmark::State& state, const std::string& query) {
  LoadedRegion& region = GetRegion();
  vzd::TarvexSuggestRequestProto request;
  request.set_query(query);
  *request.mutable_camera() = SpringfieldCamera();
  const common::RequestContext context;
  int entries = 0;
  RunMeasured(state, [&] {
    vzd::TarvexSuggestResponseProto response;
    if (!region.handler->Suggest(context, request, &response, nullptr).ok()) abort();
    entries = response.suggestion_contents().suggestion_entries_size();
  });
  state.counters["entries"] = entries;
}

void WordArgs(benchmark::internal::Benchmark* b) {
  for (int shape = 0; shape < 4; ++shape) {
    for (int words : {25, 50, 100, 200, 1250}) b->Args({shape, words});
  }
}

// The floor of a long query: the words that are read, alone.
void BM_QueryOfTheReadWords(benchmark::State& state) {
  Search(state, LongQuery(state.range(0), static_cast<int>(kMaxReadingTokens)));
}
BENCHMARK(BM_QueryOfTheReadWords)->DenseRange(0, 3)->MinTime(0.05)->Unit(benchmark::kMillisecond);

void BM_LongQuerySearch(benchmark::State& state) {
  Search(state, LongQuery(state.range(0), state.range(1)));
}
BENCHMARK(BM_LongQuerySearch)->Apply(WordArgs)->MinTime(0.05)->Unit(benchmark::kMillisecond);

void BM_LongQuerySearch10k(benchmark::State& state) {
  Search(state, LongQuery(state.range(0), -1, kLongQueryCharacters));
}
BENCHMARK(BM_LongQuerySearch10k)->DenseRange(0, 3)->MinTime(0.05)->Unit(benchmark::kMillisecond);

void BM_LongQuerySuggest10k(benchmark::State& state) {
  Suggest(state, LongQuery(state.range(0), -1, kLongQueryCharacters));
}
BENCHMARK(BM_LongQuerySuggest10k)->DenseRange(0, 3)->MinTime(0.05)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline
