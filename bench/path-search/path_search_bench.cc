/*
 * Compares the routile path searcher with a plain Dijkstra search, and then times a priority queue
 * and a hash table against common alternatives. Each route fixture holds one network twice, as a
 * stored graph and as flat arrays; costs computed from the arrays are the answers the searcher
 * must reproduce. The queue benchmarks replay one recorded sequence of operations, so they do
 * equal work without the cost of a search around them. Fixtures and the trace are built on first
 * use and kept for the life of the process.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <queue>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "offline/routing/search/path_searcher.h"
#include "offline/routing/search/routile_path_searcher.h"
#include "offline/routing/store/testing/test_graph.h"
#include "stored_grid.h"
#include "util/pq/tournament_priority_queue.h"
#include "util/qmb/densehashtable.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using bench_support::kDataset;
using testing_support::MakeGrid;
using testing_support::MakeGridCity;
using testing_support::TestCity;
using testing_support::TestGraphStore;
using testing_support::TestGrid;

// A stored graph, the same network as CSR arrays over global node numbers,
// and the queries with their costs from the arrays.
struct RouteFixture {
  TestGraphStore store;
  // Entry i is the stored node for global number i; this is the only link between the store and
  // the arrays, so both must number the nodes alike.
  std::vector<NodeRef> refs;
  std::vector<int32_t> node_costs;  // base + penalty
  // The arcs leaving node i sit at positions offsets[i] up to, but not including, offsets[i + 1]
  // in targets and arc_costs. A node without arcs has two equal offsets.
  std::vector<uint32_t> offsets, targets;
  std::vector<int32_t> arc_costs;
  std::vector<std::pair<int, int>> queries;
  std::vector<int64_t> expected;  // per query, from the arrays

  // Groups the arcs by origin with a counting sort. With three nodes and arcs from 0, 0 and 2, the
  // counts {0, 2, 0, 1} add up to the offsets {0, 2, 2, 3}. It appends node costs and queries, so
  // it is meant to run once per fixture.
  void Index(const std::vector<std::pair<int, int>>& nodes,
             const std::vector<testing_support::TestArc>& arcs, int query_count) {
    const size_t n = nodes.size();
    for (const auto& c : nodes) node_costs.push_back(c.first + c.second);
    offsets.assign(n + 1, 0);
    for (const auto& a : arcs) ++offsets[a.from + 1];
    for (size_t i = 0; i < n; ++i) offsets[i + 1] += offsets[i];
    targets.resize(arcs.size());
    arc_costs.resize(arcs.size());
    // A separate write cursor per node leaves offsets intact. It advances only after both the
    // target and the cost are stored, so the two stay in the same position.
    std::vector<uint32_t> fill(offsets.begin(), offsets.end() - 1);
    for (const auto& a : arcs) {
      targets[fill[a.from]] = a.to;
      arc_costs[fill[a.from]++] = a.cost;
    }
    std::mt19937 rng(11);
    // Origin and destination are drawn independently, so they can coincide; such a query costs
    // just that node.
    for (int q = 0; q < query_count; ++q) queries.push_back({int(rng() % n), int(rng() % n)});
  }
};

int64_t InMemoryDijkstra(const RouteFixture& f, int from, int to, std::vector<int64_t>* dist,
                         uint64_t* settled);

// Needs refs and the queries in place, since refs gives the size of the distance array. That is
// why both fixture builders call it last.
void ComputeExpected(RouteFixture* f) {
  std::vector<int64_t> dist(f->refs.size());
  uint64_t ignored = 0;
  for (const auto& q : f->queries) {
    f->expected.push_back(InMemoryDijkstra(*f, q.first, q.second, &dist, &ignored));
  }
}

// One cell holding the flat grid (node and arc costs only).
RouteFixture* MakeGridFixture() {
  auto* f = new RouteFixture();
  const int side = bench_support::GridSide();
  const TestGrid grid = bench_support::StoreGrid(side, &f->store);
  for (int i = 0; i < side * side; ++i) f->refs.push_back(bench_support::GridNode(i));
  f->Index(grid.nodes, grid.arcs, 2);
  ComputeExpected(f);
  return f;
}

// A 160 x 160 grid city in 16 cells: turn costs, restrictions, one-way
// streets, road classes and turns across cell borders.
RouteFixture* MakeCityFixture() {
  auto* f = new RouteFixture();
  const TestCity city = MakeGridCity(160, 40, 1024, 5);
  f->store.AddDataset(kDataset, 10, city.block_count);
  for (const auto& cell : city.cells) f->store.AddCell(kDataset, cell, city.block_count);
  f->store.Commit();
  f->refs = city.refs;
  f->Index(city.nodes, city.arcs, 8);
  ComputeExpected(f);
  return f;
}

// Benchmarks are registered with this function rather than a fixture, so the grid is built only
// when one of them runs, and is then shared.
RouteFixture& Grid1M() {
  static RouteFixture* f = MakeGridFixture();
  return *f;
}
RouteFixture& City160() {
  static RouteFixture* f = MakeCityFixture();
  return *f;
}

// The cost of the cheapest route, endpoints at the start of the origin and
// the end of the destination node; -1 when there is none. Counts the
// labels it settles.
int64_t InMemoryDijkstra(const RouteFixture& f, int from, int to, std::vector<int64_t>* dist,
                         uint64_t* settled) {
  // Each query starts by resetting the whole array, so this pass over every node is part of the
  // measured time.
  std::fill(dist->begin(), dist->end(), INT64_MAX);
  using Item = std::pair<int64_t, uint32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
  (*dist)[from] = 0;
  heap.push({0, from});
  while (!heap.empty()) {
    const Item it = heap.top();
    heap.pop();
    // A cheaper label is pushed without removing the old one. If a node was pushed at 9 and then
    // at 7, the 7 is settled and the 9 is dropped here, uncounted.
    if (it.first != (*dist)[it.second]) continue;
    ++*settled;
    // Distances stop at the start of a node, and its own cost is added on leaving. With an origin
    // of 5, an arc of 3 and a destination of 4, the destination's label is 8 and the result 12.
    const int64_t through = it.first + f.node_costs[it.second];
    // The search stops when the destination is popped, not when it is first reached, because only
    // then is its label final. This relies on costs not being negative.
    if (it.second == static_cast<uint32_t>(to)) return through;
    for (uint32_t k = f.offsets[it.second]; k < f.offsets[it.second + 1]; ++k) {
      const int64_t d = through + f.arc_costs[k];
      if (d < (*dist)[f.targets[k]]) {
        (*dist)[f.targets[k]] = d;
        heap.push({d, f.targets[k]});
      }
    }
  }
  return -1;
}

// The searcher is reused between queries, so it is reset before the endpoints are added. Positions
// 0.0 and 1.0 match the start of the origin and the end of the destination in InMemoryDijkstra,
// and -1 stands for no route in both, so results compare directly.
int64_t RoutileCost(RoutilePathSearcher* s, const RouteFixture& f, int from, int to,
                    uint64_t* settled) {
  s->Reset();
  s->AddEndpoint(0, {f.refs[from]}, 0, 0, 0.0);
  s->AddEndpoint(1, {f.refs[to]}, 0, 0, 1.0);
  FoundPath p;
  const bool found = s->Search(&p);
  *settled += s->GetStats()->labels_settled;
  return found ? int64_t{p.cost} : -1;
}

// Both benchmarks report the time per settled label as their time (one
// iteration of every query per repetition), and the labels and time per
// query as counters. The 1M grid has two queries (each settles most of the
// grid), the city eight.
void ReportPerLabel(benchmark::State& state, double seconds, uint64_t settled, size_t queries) {
  // Half a second for 2,000,000 labels over two queries is reported as 250 ns per label, 1,000,000
  // labels per query and 250 ms per query. SetIterationTime takes effect because the benchmarks
  // are registered with UseManualTime.
  state.SetIterationTime(seconds / double(settled));
  state.counters["labels_settled_per_query"] = double(settled) / double(queries);
  state.counters["ms_per_query"] = 1e3 * seconds / double(queries);
}

// The routile searcher over the stored graph, cells loaded by an untimed
// round of the queries; every query's cost must be the floor's.
void BM_RoutilePathSearcher(benchmark::State& state, RouteFixture& (*fixture)()) {
  const RouteFixture& f = fixture();
  // The searcher keeps a raw pointer to the graph, so the graph is declared first and destroyed
  // last.
  std::unique_ptr<GlobalRGraph> graph = const_cast<RouteFixture&>(f).store.NewGraphFor(kDataset);
  RoutilePathSearcher s;
  s.SetGraph(graph.get());
  uint64_t ignored = 0;
  for (const auto& q : f.queries) RoutileCost(&s, f, q.first, q.second, &ignored);
  for (auto _ : state) {
    uint64_t settled = 0;
    bool same = true;
    const auto start = std::chrono::steady_clock::now();
    for (size_t q = 0; q < f.queries.size(); ++q) {
      // The &= does not short-circuit, so every query runs even after a mismatch and the time and
      // label count cover the same set.
      same &= RoutileCost(&s, f, f.queries[q].first, f.queries[q].second, &settled) == f.expected[q];
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!same) {
      state.SkipWithError("the searcher and the floor disagree");
      break;
    }
    ReportPerLabel(state, elapsed.count(), settled, f.queries.size());
  }
}
// The reported time is that of one label, far below the real length of a round. The fixed
// iteration count keeps the library from repeating rounds until those tiny times add up to its
// minimum.
BENCHMARK_CAPTURE(BM_RoutilePathSearcher, grid_1m, &Grid1M)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_RoutilePathSearcher, city_160, &City160)->UseManualTime()->Iterations(1);

// The floor: one-directional binary-heap Dijkstra over the CSR arrays.
void BM_InMemoryDijkstra(benchmark::State& state, RouteFixture& (*fixture)()) {
  const RouteFixture& f = fixture();
  std::vector<int64_t> dist(f.refs.size());
  for (auto _ : state) {
    uint64_t settled = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& q : f.queries) {
      benchmark::DoNotOptimize(InMemoryDijkstra(f, q.first, q.second, &dist, &settled));
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    ReportPerLabel(state, elapsed.count(), settled, f.queries.size());
  }
}
BENCHMARK_CAPTURE(BM_InMemoryDijkstra, grid_1m, &Grid1M)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_InMemoryDijkstra, city_160, &City160)->UseManualTime()->Iterations(1);

// ---- Queue trace -------------------------------------------------------------
// A Dijkstra run over a 300 x 300 grid recorded as insert / change / pop
// operations on item ids.
struct Op {
  enum Kind : uint8_t { kInsert, kChange, kPop } kind;
  uint32_t id;
  // The new priority for an insert or a change; 0 and unused for a pop.
  int32_t priority;
};
// Records the operations while running the search on the tournament queue. Another queue may pop
// equal priorities in a different order, but the replay still fits: with costs that are not
// negative, an item already at the minimum is not changed again.
const std::vector<Op>& Trace() {
  static std::vector<Op>* trace = [] {
    auto* t = new std::vector<Op>();
    const TestGrid g = MakeGrid(300, 300, 9, 5);
    const size_t n = g.nodes.size();
    std::vector<std::vector<std::pair<uint32_t, int>>> out(n);
    for (const auto& a : g.arcs) out[a.from].push_back({uint32_t(a.to), a.cost});
    std::vector<int32_t> dist(n, INT32_MAX);
    std::vector<bool> queued(n, false), done(n, false);
    util::TournamentPriorityQueue q;
    std::vector<uint32_t> slot(n);
    dist[0] = 0;
    slot[0] = q.Insert(0, 0);
    queued[0] = true;
    t->push_back({Op::kInsert, 0, 0});
    while (q.size() > 0) {
      const uint32_t u = q.top_payload();
      q.Remove(q.top_slot());
      t->push_back({Op::kPop, u, 0});
      done[u] = true;
      for (const auto& e : out[u]) {
        const int32_t d = dist[u] + g.nodes[u].first + e.second;
        // queued is not cleared when an item is popped, so this done test is what keeps
        // SetPriority away from the slot of a removed item.
        if (done[e.first] || d >= dist[e.first]) continue;
        dist[e.first] = d;
        if (queued[e.first]) {
          q.SetPriority(slot[e.first], d);
          t->push_back({Op::kChange, e.first, d});
        } else {
          slot[e.first] = q.Insert(e.first, d);
          queued[e.first] = true;
          t->push_back({Op::kInsert, e.first, d});
        }
      }
    }
    return t;
  }();
  return *trace;
}

void BM_TraceTournamentQueue(benchmark::State& state) {
  const std::vector<Op>& trace = Trace();
  // One entry per node of the 300 x 300 grid in Trace; the same number in the other two replays
  // must follow that grid.
  std::vector<uint32_t> slot(90000);
  util::TournamentPriorityQueue q;
  for (auto _ : state) {
    q.Clear();
    for (const Op& op : trace) {
      if (op.kind == Op::kInsert) {
        // The queue addresses items by the slot that Insert returns, so it is kept for later
        // changes. Each id is inserted before it is changed, so slots from an earlier iteration
        // are overwritten in time.
        slot[op.id] = q.Insert(op.id, op.priority);
      } else if (op.kind == Op::kChange) {
        q.SetPriority(slot[op.id], op.priority);
      } else {
        benchmark::DoNotOptimize(q.top_payload());
        q.Remove(q.top_slot());
      }
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(trace.size()));
}
BENCHMARK(BM_TraceTournamentQueue);

// std::priority_queue: a change pushes again, stale entries are skipped.
void BM_TraceLazyPriorityQueue(benchmark::State& state) {
  const std::vector<Op>& trace = Trace();
  std::vector<int32_t> current(90000);
  for (auto _ : state) {
    using Item = std::pair<int32_t, uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
    for (const Op& op : trace) {
      if (op.kind != Op::kPop) {
        // Holds the one valid priority per item. If an item is inserted at 20 and changed to 12,
        // both entries are queued; the 12 matches and is popped.
        current[op.id] = op.priority;
        q.push({op.priority, op.id});
      } else {
        while (q.top().first != current[q.top().second]) q.pop();
        benchmark::DoNotOptimize(q.top().second);
        // No recorded priority is -1, so entries still queued for a popped item can no longer
        // match and are skipped.
        current[q.top().second] = -1;
        q.pop();
      }
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(trace.size()));
}
BENCHMARK(BM_TraceLazyPriorityQueue);

// A binary heap that tracks each item's position.
void BM_TraceIndexedBinaryHeap(benchmark::State& state) {
  const std::vector<Op>& trace = Trace();
  std::vector<int32_t> pos(90000, -1), key(90000);
  std::vector<uint32_t> heap;
  // Ties are broken by id, which makes the order total and the replay repeatable.
  auto less = [&](uint32_t a, uint32_t b) { return key[a] < key[b] || (key[a] == key[b] && a < b); };
  // Every move inside the heap goes through here, so pos keeps naming the index where each item
  // really is.
  auto place = [&](size_t i, uint32_t id) {
    heap[i] = id;
    pos[id] = int32_t(i);
  };
  // Holds the item aside while larger parents move down, then writes it once into the gap.
  auto up = [&](size_t i) {
    const uint32_t id = heap[i];
    while (i > 0 && less(id, heap[(i - 1) / 2])) {
      place(i, heap[(i - 1) / 2]);
      i = (i - 1) / 2;
    }
    place(i, id);
  };
  // Moves the smaller child up until the item fits. In a heap of six, index 2 has only the child
  // at 5, so the bounds test on c + 1 keeps index 6 from being read.
  auto down = [&](size_t i) {
    const uint32_t id = heap[i];
    while (true) {
      size_t c = 2 * i + 1;
      if (c >= heap.size()) break;
      if (c + 1 < heap.size() && less(heap[c + 1], heap[c])) ++c;
      if (!less(heap[c], id)) break;
      place(i, heap[c]);
      i = c;
    }
    place(i, id);
  };
  for (auto _ : state) {
    heap.clear();
    for (const Op& op : trace) {
      if (op.kind == Op::kInsert) {
        key[op.id] = op.priority;
        heap.push_back(op.id);
        up(heap.size() - 1);
      } else if (op.kind == Op::kChange) {
        key[op.id] = op.priority;
        // Moving up is enough, because the trace records a change only when a priority falls.
        up(size_t(pos[op.id]));
      } else {
        benchmark::DoNotOptimize(heap[0]);
        // Cleared before the last item is moved. When the popped item was the only one, the heap
        // is then empty and nothing is placed.
        pos[heap[0]] = -1;
        const uint32_t last = heap.back();
        heap.pop_back();
        if (!heap.empty()) {
          place(0, last);
          down(0);
        }
      }
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(trace.size()));
}
BENCHMARK(BM_TraceIndexedBinaryHeap);

// ---- Node index --------------------------------------------------------------
std::vector<NodeRef> RandomRefs() {
  std::mt19937 rng(17);
  std::vector<NodeRef> refs;
  // The draws come from 50000 x 3 x 64 x 64 = 614,400,000 combinations, so few repeat an earlier
  // one and the loops below mostly insert.
  for (int i = 0; i < 200000; ++i) {
    refs.push_back({rng() % 50000, PackCellId(rng() % 3, int(rng() % 64), int(rng() % 64))});
  }
  return refs;
}

void BM_DenseHashFindOrInsert(benchmark::State& state) {
  const std::vector<NodeRef> refs = RandomRefs();
  for (auto _ : state) {
    // The table is created inside the loop with room for far fewer than the 200,000 references, so
    // growing it is part of the time.
    qmb::DenseHashTable<NodeRef, uint32_t, NodeRefHash, NodeRefEqual> t(8192, kUnsetNode, kNone32,
                                                                        0.8f, 0.32f);
    for (uint32_t i = 0; i < refs.size(); ++i) t.FindOrInsert(refs[i]) = i;
    benchmark::DoNotOptimize(t.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(refs.size()));
}
BENCHMARK(BM_DenseHashFindOrInsert);

void BM_UnorderedMapFindOrInsert(benchmark::State& state) {
  const std::vector<NodeRef> refs = RandomRefs();
  for (auto _ : state) {
    std::unordered_map<NodeRef, uint32_t, NodeRefHash, NodeRefEqual> t;
    // Starts from the same figure as the dense table, so this map also has to grow while it is
    // timed.
    t.reserve(8192);
    for (uint32_t i = 0; i < refs.size(); ++i) t[refs[i]] = i;
    benchmark::DoNotOptimize(t.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(refs.size()));
}
BENCHMARK(BM_UnorderedMapFindOrInsert);

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
