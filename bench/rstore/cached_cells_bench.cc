// One route through a store that holds N cells besides the route's own:
// the route always crosses the same 40 x 40 grid in one cell, and the other
// cells (two nodes each, one per superblock) only make the store larger, so
// a route that costs more at 50x than at 1x pays for cells it never touches.
// BM_RouteOnHeldStore/N: a fresh graph and search per route over a store
// already open (the controller's case while anything holds the store);
// BM_RouteOnReopenedStore/N: the store opened for the route as well (the
// case when nothing holds it between requests), which reads the index.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "offline/routing/search/routile_path_searcher.h"
#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using common::testing_support::ScopedTempDir;
using testing_support::TestGraphStore;

constexpr int32_t kDataset = 1;
constexpr int kLevel = 10;
constexpr int kSide = 40;
// Cells of level 10 under superblocks of level 9: cells two apart lie in
// superblocks of their own.
constexpr int kFillerRow = 500;

// The route's grid in cell (1, 1), and `cells` more cells of two nodes.
struct Store {
  ScopedTempDir root;

  explicit Store(int cells) {
    TestGraphStore store;
    const testing_support::TestGrid grid = testing_support::MakeGrid(kSide, kSide, 9, 3);
    if (!store.AddDataset(kDataset, kLevel, 1).ok() ||
        !store.AddCell(kDataset,
                       testing_support::MakeFlatNetwork(1, 1, kLevel, grid.nodes, grid.arcs, 4096),
                       1)
             .ok()) {
      abort();
    }
    for (int i = 0; i < cells; ++i) {
      const int x = 4 + 2 * (i % kFillerRow), y = 4 + 2 * (i / kFillerRow);
      if (!store.AddCell(kDataset,
                         testing_support::MakeFlatNetwork(x, y, kLevel, {{1, 0}, {1, 0}},
                                                          {{0, 1, 1}}, 4096),
                         1)
               .ok()) {
        abort();
      }
    }
    if (!store.Commit().ok()) abort();
    for (const auto& e : std::filesystem::directory_iterator(store.store()->first_root())) {
      std::filesystem::copy(e.path(), root.path() + "/" + e.path().filename().string());
    }
  }
};

// Kept for the whole run: writing 5,000 cells takes a while.
const Store& StoreOf(int cells) {
  static std::map<int, std::unique_ptr<Store>>* stores = new std::map<int, std::unique_ptr<Store>>();
  std::unique_ptr<Store>& s = (*stores)[cells];
  if (s == nullptr) s = std::make_unique<Store>(cells);
  return *s;
}

std::shared_ptr<RoutingDB> Open(const Store& s) {
  std::shared_ptr<RoutingDB> db;
  if (!RoutingDB::Open(s.root.path(), s.root.path(), &db).ok()) abort();
  return db;
}

// From one corner of the grid to the other, on a graph of its own.
void Route(const Store& s, std::shared_ptr<RoutingDB> db) {
  std::unique_ptr<GlobalRGraph> graph;
  uint32_t slot = 0;
  if (!GlobalRGraph::Create(&graph, s.root.path(), std::move(db)).ok() ||
      !graph->RegisterDataset(kDataset, &slot).ok()) {
    abort();
  }
  RoutilePathSearcher searcher;
  searcher.SetGraph(graph.get());
  const uint32_t cell = PackCellId(slot, 1, 1);
  searcher.AddEndpoint(0, {{0u, cell}}, 0, 0, 0.0);
  searcher.AddEndpoint(1, {{static_cast<uint32_t>(kSide * kSide - 1), cell}}, 0, 0, 1.0);
  FoundPath p;
  if (!searcher.Search(&p)) abort();
  benchmark::DoNotOptimize(p);
}

void BM_RouteOnHeldStore(benchmark::State& state) {
  const Store& s = StoreOf(static_cast<int>(state.range(0)));
  std::shared_ptr<RoutingDB> db = Open(s);
  Route(s, db);  // the route's superblock is loaded once for the store
  for (auto _ : state) Route(s, db);
}
BENCHMARK(BM_RouteOnHeldStore)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Counter open_share: the part of the time spent opening the store (reading
// and parsing its index: a store opened again reads it whole).
void BM_RouteOnReopenedStore(benchmark::State& state) {
  const Store& s = StoreOf(static_cast<int>(state.range(0)));
  std::chrono::steady_clock::duration open{}, total{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<RoutingDB> db = Open(s);
    const auto opened = std::chrono::steady_clock::now();
    Route(s, std::move(db));
    open += opened - start;
    total += std::chrono::steady_clock::now() - start;
  }
  state.counters["open_share"] = total.count() > 0 ? double(open.count()) / double(total.count()) : 0;
}
BENCHMARK(BM_RouteOnReopenedStore)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline

BENCHMARK_MAIN();
