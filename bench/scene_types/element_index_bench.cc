// The z-order index against the plain containers it is built from: adding on
// top and reading the order against push_back into a vector, and the lazy
// rebuild after many inserts below against copying a list into a vector.
#include <benchmark/benchmark.h>

#include <list>
#include <memory>
#include <vector>

#include "engine/scene/types/element_index.h"

namespace quillora {
namespace {

constexpr int kOnTop = 10000;
constexpr int kBelow = 1000;

ElementId Id(int serial) { return ElementId((static_cast<uint32_t>(serial) << 2) | 1u); }

void BM_ElementIndexAddToTopThenRead(benchmark::State& state) {
  for (auto _ : state) {
    ElementIndex<ElementId> index;
    for (int i = 1; i <= kOnTop; ++i) index.AddToTop(Id(i));
    benchmark::DoNotOptimize(index.GetOrderedIds().data());
    benchmark::DoNotOptimize(index.ZIndexOf(Id(kOnTop / 2)));
  }
  state.SetItemsProcessed(state.iterations() * kOnTop);
}
BENCHMARK(BM_ElementIndexAddToTopThenRead);

void BM_VectorPushBack(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<ElementId> ids;
    for (int i = 1; i <= kOnTop; ++i) ids.push_back(Id(i));
    benchmark::DoNotOptimize(ids.data());
  }
  state.SetItemsProcessed(state.iterations() * kOnTop);
}
BENCHMARK(BM_VectorPushBack);

// Only the rebuild is timed: building and destroying the index happen with
// the timer paused.
void BM_ElementIndexRebuildAfterAddBelow(benchmark::State& state) {
  std::unique_ptr<ElementIndex<ElementId>> index;
  for (auto _ : state) {
    state.PauseTiming();
    index = std::make_unique<ElementIndex<ElementId>>();
    index->AddToTop(Id(1));
    for (int i = 2; i <= kBelow; ++i) index->AddBelow(Id(i), Id(i / 2));
    state.ResumeTiming();
    benchmark::DoNotOptimize(index->GetOrderedIds().data());
  }
  state.SetItemsProcessed(state.iterations() * kBelow);
}
BENCHMARK(BM_ElementIndexRebuildAfterAddBelow);

void BM_ListCopyToVector(benchmark::State& state) {
  std::list<ElementId> order;
  for (int i = 1; i <= kBelow; ++i) order.push_back(Id(i));
  std::vector<ElementId> cached;
  for (auto _ : state) {
    cached.assign(order.begin(), order.end());
    benchmark::DoNotOptimize(cached.data());
  }
  state.SetItemsProcessed(state.iterations() * kBelow);
}
BENCHMARK(BM_ListCopyToVector);

}  // namespace
}  // namespace quillora
