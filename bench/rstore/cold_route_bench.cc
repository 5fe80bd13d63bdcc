// The first route on a freshly opened store against the same route on a
// store and graph that already hold every cell: the cold run opens the
// store, reads its index and superblocks, and reads, decrypts and inflates
// each slice the search touches. The grid is the path search benchmark's
// (VZD_BENCH_GRID_SIDE, default 1000: about 1M nodes). The files stay in the
// page cache, so "cold" is cold for the process, not for the disk. Both
// report the bytes read and the plain (decrypted, inflated) bytes per route;
// the cold one also splits its time (see BM_ColdRoute). The repetitions of
// the two run in random order, so that a change of load between them moves
// both alike.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "offline/common/io/fault_injecting_syscalls_for_test.h"
#include "offline/common/io/syscalls.h"
#include "offline/routing/search/routile_path_searcher.h"
#include "offline/routing/store/slice_payload.h"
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

// The (file path, offset) pairs the graph's reads start at, so that the
// slices a route read can be read again on their own.
class ReadOffsets : public common::Syscalls {
 public:
  int Open(const char* path, int flags) override {
    const int fd = Syscalls::Open(path, flags);
    if (fd != -1) paths_[fd] = path;
    return fd;
  }
  ssize_t PRead(int fd, void* buffer, size_t count, int64_t offset) override {
    reads.emplace(paths_[fd], offset);
    return Syscalls::PRead(fd, buffer, count, offset);
  }
  std::set<std::pair<std::string, int64_t>> reads;

 private:
  std::map<int, std::string> paths_;
};

// An opened store, its graph and a searcher over it (destroyed first).
struct Route {
  ReadOffsets reads;
  std::shared_ptr<RoutingDB> store;
  std::unique_ptr<GlobalRGraph> graph;
  RoutilePathSearcher searcher;

  explicit Route(const ColdGrid& g) {
    uint32_t slot = 0;
    if (!RoutingDB::Open(g.root.path(), g.root.path(), &store).ok() ||
        !GlobalRGraph::Create(&graph, g.root.path(), store, reads).ok() ||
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

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Where a cold route's slice time goes: every slice the route read, read
// and decrypted again by a graph of its own (stored as is, so not
// inflated), then inflated alone. The grid is one cell, so a read's file
// and start offset name its slice.
struct SliceTimes {
  double read_decrypt_ms = 0;
  double inflate_ms = 0;
};

SliceTimes ReadAgain(const ColdGrid& g, Route& route) {
  RCell* cell = route.graph->GetCell(GridNode(g.origin).second);
  if (cell == nullptr) abort();
  RCellHeader stored = cell->header();
  for (int i = 0; i < stored.slices_size(); ++i) {
    stored.mutable_slices(i)->clear_kind();
    stored.mutable_slices(i)->clear_fixed32_6();
  }
  std::unique_ptr<GlobalRGraph> graph;
  if (!GlobalRGraph::Create(&graph, g.root.path(), route.store).ok()) abort();
  SliceTimes t;
  for (int i = 0; i < stored.slices_size(); ++i) {
    const RCellSliceProto& slice = cell->header().slices(i);
    const std::string path =
        RGraphDataPath(cell->header().data_file_ids(slice.file_index()), g.root.path());
    if (route.reads.reads.count({path, slice.start_offset()}) == 0) continue;
    SliceBuffer plain;
    const Clock::time_point start = Clock::now();
    if (!graph->ReadSlice(stored, i, &plain).ok()) abort();
    const Clock::time_point read = Clock::now();
    if (!DecodeSlicePayload(slice, &plain.bytes).ok()) abort();
    t.read_decrypt_ms += Milliseconds(read - start);
    t.inflate_ms += Milliseconds(Clock::now() - read);
  }
  // Every slice found again, none twice.
  if (graph->stats().bytes_read != route.graph->stats().bytes_read) abort();
  return t;
}

// The cold route's time, split into opening the store and graph, reading
// and decrypting slices, inflating them, and the rest of the search
// (decoding blocks, the reverse index, the search itself; the warm route is
// about the last of these). The slice parts are timed again on their own,
// outside the timed route.
void BM_ColdRoute(benchmark::State& state) {
  const ColdGrid& g = Grid();
  int64_t bytes = 0, plain = 0, routes = 0;
  double open_ms = 0, search_ms = 0;
  SliceTimes slices;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    auto route = std::make_unique<Route>(g);
    const Clock::time_point opened = Clock::now();
    route->Search(g);
    const Clock::time_point searched = Clock::now();
    state.PauseTiming();
    open_ms += Milliseconds(opened - start);
    search_ms += Milliseconds(searched - opened);
    bytes += route->BytesRead();
    plain += route->PlainBytes();
    ++routes;
    const SliceTimes t = ReadAgain(g, *route);
    slices.read_decrypt_ms += t.read_decrypt_ms;
    slices.inflate_ms += t.inflate_ms;
    route.reset();
    state.ResumeTiming();
  }
  Report(state, bytes, plain, routes);
  const double n = double(routes);
  state.counters["open_ms"] = open_ms / n;
  state.counters["read_decrypt_ms"] = slices.read_decrypt_ms / n;
  state.counters["inflate_ms"] = slices.inflate_ms / n;
  state.counters["decode_index_search_ms"] =
      (search_ms - slices.read_decrypt_ms - slices.inflate_ms) / n;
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

int main(int argc, char** argv) {
  // Repetitions in random order unless the command line says otherwise (a
  // later flag wins).
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
