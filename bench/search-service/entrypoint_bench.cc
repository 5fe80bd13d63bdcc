// A LoadIndex that swaps in a generation of 100000 strings and deletes the
// one it replaces, against making, loading and deleting such a generation
// with no entrypoint around it: the difference is what the swap adds.
#include <atomic>

#include "benchmark/benchmark.h"
#include "offline/search/service/offline_search_entrypoint.h"
#include "offline/search/service/testing/fake_generations.h"

namespace {

using carmo_vzd_offline::search::OfflineSearchEntrypoint;
using carmo_vzd_offline::search::testing_support::FakeGeneration;
using carmo_vzd_offline::search::testing_support::FakeGenerations;
using carmo_vzd_offline::search::testing_support::GenerationPlan;
using carmo_vzd_offline::search::testing_support::OneShardDescriptor;
using carmo_vzd_offline::search::testing_support::UnusedFileManager;

constexpr int kPayload = 100000;

void BM_LoadIndexSwap(benchmark::State& state) {
  FakeGenerations generations;
  generations.unplanned = GenerationPlan{"generation", 0, nullptr, kPayload};
  OfflineSearchEntrypoint entrypoint(generations.Factory());
  const auto descriptor = OneShardDescriptor();
  if (!entrypoint.LoadIndex(UnusedFileManager(), UnusedFileManager(), descriptor).ok()) {
    state.SkipWithError("first load failed");
    return;
  }
  for (auto _ : state) {
    if (!entrypoint.LoadIndex(UnusedFileManager(), UnusedFileManager(), descriptor).ok()) {
      state.SkipWithError("load failed");
      break;
    }
  }
}
BENCHMARK(BM_LoadIndexSwap)->Unit(benchmark::kMillisecond);

void BM_LoadShardsAlone(benchmark::State& state) {
  std::atomic<int> destroyed{0};
  const auto descriptor = OneShardDescriptor();
  for (auto _ : state) {
    FakeGeneration generation(GenerationPlan{"generation", 0, nullptr, kPayload}, &destroyed);
    if (!generation.LoadShards(UnusedFileManager(), UnusedFileManager(), descriptor).ok()) {
      state.SkipWithError("load failed");
      break;
    }
  }
  benchmark::DoNotOptimize(destroyed.load());
}
BENCHMARK(BM_LoadShardsAlone)->Unit(benchmark::kMillisecond);

}  // namespace
