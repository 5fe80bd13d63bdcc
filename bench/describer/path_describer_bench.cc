// Describing a found route against searching it: one stored chain of 300
// roads with 50 turns, searched from its first road to its last, and the
// found path expanded and described as the response assembler does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/routing/describer/response_assembler.h"
#include "offline/routing/describer/testing/described_piece.h"
#include "offline/routing/describer/testing/road_chain.h"
#include "offline/routing/search/routile_path_searcher.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

constexpr int kSegments = 300;
constexpr int kManeuvers = 50;

// Builds the chain once: names and maneuvers are added first, then Commit stores them. A failed
// commit leaves `committed` false, and each benchmark checks it before it uses the graph.
struct RouteFixture {
  wendric::RoadChain chain{kSegments};
  bool committed = false;

  RouteFixture() {
    // 300 / 50 = 6 roads per turn, with the turns in the middle of each group at 3, 9, ... 297.
    // The names change at the same indexes: roads 0 to 2 are "Road 0", 3 to 8 "Road 1", and 297 to
    // 299 "Road 50".
    const int spacing = kSegments / kManeuvers;
    for (int i = 0; i < kSegments; ++i) {
      // A new road name after every turn.
      chain.Name(i, "Road " + std::to_string((i + spacing / 2) / spacing));
    }
    for (int m = 0; m < kManeuvers; ++m) {
      chain.AddManeuver({m * spacing + spacing / 2, {0, 0}, 3, 1 + m % 3});
    }
    committed = chain.Commit();
  }
  NodeRef Node(int i) const { return {static_cast<uint32_t>(i), chain.cell_id()}; }
};

// Built on first use and shared by the benchmarks; it is deliberately never deleted, so nothing is
// torn down at exit.
RouteFixture& Route() {
  static RouteFixture* f = new RouteFixture();
  return *f;
}

FoundPath SearchRoute(RoutilePathSearcher* s, const RouteFixture& f) {
  // BM_SearchRoute reuses one searcher for all its passes, so the endpoints of the previous search
  // must be cleared before new ones are added.
  s->Reset();
  s->AddEndpoint(0, {f.Node(0)}, 0, 0, 0.0);
  s->AddEndpoint(1, {f.Node(kSegments - 1)}, 0, 0, 1.0);
  FoundPath p;
  s->Search(&p);
  return p;
}

void BM_SearchRoute(benchmark::State& state) {
  RouteFixture& f = Route();
  if (!f.committed) return state.SkipWithError("the chain was not stored");
  RoutilePathSearcher s;
  s.SetGraph(f.chain.graph());
  // The reset and the adding of endpoints are timed along with the search.
  for (auto _ : state) benchmark::DoNotOptimize(SearchRoute(&s, f).nodes.size());
}
BENCHMARK(BM_SearchRoute)->Unit(benchmark::kMicrosecond);

void BM_DescribePath(benchmark::State& state) {
  RouteFixture& f = Route();
  if (!f.committed) return state.SkipWithError("the chain was not stored");
  RoutilePathSearcher s;
  s.SetGraph(f.chain.graph());
  PathPiece piece;
  const FoundPath found = SearchRoute(&s, f);
  piece.nodes = found.nodes;
  piece.start_fraction = 0.0;
  piece.end_fraction = 1.0;
  RoutingCostModel model;
  RGraphPath path;
  // Guards the measurement: a search that failed or returned a shorter path would make the
  // description look cheap. The expansion happens here, outside the loop, while BM_AssembleTrip
  // times it.
  if (!ExpandPiece(f.chain.graph(), model, piece, &path) || path.num_segments() != kSegments) {
    return state.SkipWithError("the found path does not expand to the whole chain");
  }
  size_t steps = 0;
  for (auto _ : state) {
    auto d = DescribePath(f.chain.graph(), path);
    // Kept outside the loop so the step count can be reported afterwards as a counter.
    steps = static_cast<size_t>(d->group().steps_size());
    benchmark::DoNotOptimize(steps);
  }
  state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_DescribePath)->Unit(benchmark::kMicrosecond);

// The whole assembly of the trip: expansion, description, token and
// summary.
void BM_AssembleTrip(benchmark::State& state) {
  RouteFixture& f = Route();
  if (!f.committed) return state.SkipWithError("the chain was not stored");
  RoutilePathSearcher s;
  s.SetGraph(f.chain.graph());
  const FoundPath found = SearchRoute(&s, f);
  const WaypointList waypoints;
  const vzd::directions::Options options;
  for (auto _ : state) {
    // A fresh response for each pass, so output does not pile up. It is declared before the
    // assembler, which holds its address, and so is destroyed after it.
    vzd::directions::TarvexDirectionsResponseProto response;
    ResponseAssembler assembler(f.chain.graph(), nullptr, &waypoints, 0, &options, &response,
                                nullptr, [] { return int64_t{0}; });
    TripAssemblerInterface* trip = assembler.AddTrip();
    // The path is added and finished before Assemble is called; the search itself was done once,
    // before the loop.
    trip->AddPath(found);
    trip->FinishPath(carmo_tarvex::directions::WaypointResult());
    benchmark::DoNotOptimize(assembler.Assemble());
  }
}
BENCHMARK(BM_AssembleTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
