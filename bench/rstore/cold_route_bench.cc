// The first route on a freshly opened store against the same route on a
// store and graph that already hold every cell: the cold run opens the
// store, reads its index and superblocks, and reads, decrypts and inflates
// each slice the search touches. The grid is the path search benchmark's
// (VZD_BENCH_GRID_SIDE, default 1000: about 1M nodes). The files stay in the
// page cache, so "cold" is cold for the process, not for the disk. Both
// report the bytes read and the plain (decrypted, inflated) bytes per route.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/routing/search/routile_path_searcher.h"
#include "offline/routing/store/testing/test_graph.h"
#include "stored_grid.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using bench_support::GridNode;
using bench_support::kDataset;
using common::testing_support::ScopedTempDir;
using testing_support::TestGraphStore;

void CopyDirectory(const std::string& from, const std::string& to) {
  for (const auto& e : std::filesystem::directory_iterator(from)) {
    std::filesystem::copy(e.path(), to + "/" + e.path().filename().string());
  }
}

// The grid stored once and its files copied to a root of their own, which
// a benchmark may open as often as it likes (a root is held by one store
// at a time, and the writer's store holds the original).
struct ColdGrid {
  int side = bench_support::GridSide();
  // Across a tenth of the grid around its centre: the search reaches a
  // good part of the cell's blocks but not all of them, so that what the
  // cold run reads is in proportion to the route.
  int origin = Node(side * 9 / 20, side * 9 / 20);
  int destination = Node(side * 11 / 20, side * 11 / 20);
  ScopedTempDir root;

  int Node(int x, int y) const { return y * side + x; }

  ColdGrid() {
    TestGraphStore store;
    bench_support::StoreGrid(side, &store);
    CopyDirectory(store.store()->first_root(), root.path());
    if (store.data_dir() != store.store()->first_root()) {
      CopyDirectory(store.data_dir(), root.path());
    }
  }
};

// Destroyed at exit, which removes its directories.
const ColdGrid& Grid() {
  static const ColdGrid g;
  return g;
}

// An opened store, its graph and a searcher over it (destroyed first).
struct Route {
  std::shared_ptr<RoutingDB> store;
  std::unique_ptr<GlobalRGraph> graph;
  RoutilePathSearcher searcher;

  explicit Route(const ColdGrid& g) {
    uint32_t slot = 0;
    if (!RoutingDB::Open(g.root.path(), g.root.path(), &store).ok() ||
        !GlobalRGraph::Create(&graph, g.root.path(), store).ok() ||
        !graph->RegisterDataset(kDataset, &slot).ok()) {
      abort();
    }
    searcher.SetGraph(graph.get());
  }
  void Search(const ColdGrid& g) {
    searcher.Reset();
    searcher.AddEndpoint(0, {GridNode(g.origin)}, 0, 0, 0.0);
    searcher.AddEndpoint(1, {GridNode(g.destination)}, 0, 0, 1.0);
    FoundPath p;
    if (!searcher.Search(&p)) abort();
    benchmark::DoNotOptimize(p);
  }
  int64_t BytesRead() const { return store->stats().bytes_read + graph->stats().bytes_read; }
  int64_t PlainBytes() const { return graph->stats().plain_bytes_delivered; }
};

void Report(benchmark::State& state, int64_t bytes, int64_t plain, int64_t routes) {
  state.counters["bytes_read_per_route"] = double(bytes) / double(routes);
  state.counters["plain_bytes_per_route"] = double(plain) / double(routes);
  state.counters["nodes"] = double(Grid().side) * Grid().side;
}

void BM_ColdRoute(benchmark::State& state) {
  const ColdGrid& g = Grid();
  int64_t bytes = 0, plain = 0, routes = 0;
  for (auto _ : state) {
    auto route = std::make_unique<Route>(g);
    route->Search(g);
    bytes += route->BytesRead();
    plain += route->PlainBytes();
    ++routes;
    state.PauseTiming();
    route.reset();
    state.ResumeTiming();
  }
  Report(state, bytes, plain, routes);
}
BENCHMARK(BM_ColdRoute)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WarmRoute(benchmark::State& state) {
  const ColdGrid& g = Grid();
  Route route(g);
  route.Search(g);  // every cell the route needs is now held
  const int64_t before = route.BytesRead(), plain_before = route.PlainBytes();
  int64_t routes = 0;
  for (auto _ : state) {
    route.Search(g);
    ++routes;
  }
  Report(state, route.BytesRead() - before, route.PlainBytes() - plain_before, routes);
}
BENCHMARK(BM_WarmRoute)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
