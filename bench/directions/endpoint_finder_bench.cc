/*
 * Times finding the roads near a position in one dense stored cell, against an R-tree over the
 * same roads held unpacked in memory. Both benchmarks share one cell, generated from a fixed seed
 * on first use: its store feeds the finder, and its plain list of roads feeds the tree. Each pass
 * goes through the same 64 positions, and both report the time per position.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "offline/routing/directions/endpoint_finder.h"
#include "offline/routing/store/testing/test_graph.h"

namespace carmo_vzd_offline {
namespace routing {
namespace {

using testing_support::BoundOfE5;
using testing_support::EncodeSpatialIndexForTest;
using testing_support::TestBlock;
using testing_support::TestCellBuilder;
using testing_support::TestGraphStore;
using testing_support::TestIndexedSegment;

constexpr int32_t kDataset = 1;
constexpr int kZoom = 10;
// Cell (512, 511) covers latitudes and longitudes 0 to 0.35 degree.
constexpr int kX = 512, kY = 511;
// In units of 1e-5 degree, so 35000 is 0.35 degree.
constexpr int kSpanE5 = 35000;

// The segment count: VZD_BENCH_ENDPOINT_SEGMENTS (default 20000).
int SegmentCount() {
  // Read once, when the shared cell is built, so the variable must be set before the process
  // starts its first benchmark.
  const char* s = getenv("VZD_BENCH_ENDPOINT_SEGMENTS");
  return s == nullptr ? 20000 : atoi(s);
}

// One stored cell of short random roads and positions inside it.
struct DenseCell {
  TestGraphStore store;
  std::vector<std::vector<LatLngE5>> roads;
  std::vector<WaypointPosition> positions;

  DenseCell() {
    const int n = SegmentCount();
    std::mt19937 rng(5);
    // The margin of 100 exceeds the largest step of 50, so a road's second end stays within 50 to
    // 34950 and no road leaves the cell. A step of 50 is about 55 m of latitude.
    std::uniform_int_distribution<int> at(100, kSpanE5 - 100), step(-50, 50);
    TestCellBuilder cell(kX, kY, kZoom, n);
    TestBlock& b = cell.Block(0);
    std::vector<TestIndexedSegment> indexed;
    SpherixLatLngRect root;
    for (int i = 0; i < n; ++i) {
      const LatLngE5 a(at(rng), at(rng));
      roads.push_back({a, {a.first + step(rng), a.second + step(rng)}});
      const int s = b.AddSegment(b.AddPolyline(roads.back()));
      b.SetNodeCost(s, 1);
      indexed.push_back({static_cast<uint32_t>(s), BoundOfE5(roads.back())});
      root = root.Union(BoundOfE5(roads.back()));
    }
    // Must follow the loop: the index needs the entries of all the segments and the root box that
    // covers them.
    b.SetSpatialIndex(EncodeSpatialIndexForTest(root, indexed, {}, 8));
    store.AddDataset(kDataset, kZoom, 1);
    store.AddCell(kDataset, cell.Finish(), 1);
    store.Commit();
    // Keeps the positions off the cell's edges, with roads on all sides of them.
    std::uniform_real_distribution<double> degree(0.01, 0.34);
    for (int i = 0; i < 64; ++i) {
      WaypointPosition p = PositionFromLatLng(degree(rng), degree(rng));
      p.cell_key = PackCellId(0, kX, kY);
      positions.push_back(p);
    }
  }
};

// Built on first use and never deleted, so both benchmarks see the same roads and positions.
DenseCell& Cell() {
  static DenseCell* c = new DenseCell();
  return *c;
}

void BM_FindEndpoints(benchmark::State& state) {
  DenseCell& c = Cell();
  std::unique_ptr<GlobalRGraph> graph = c.store.NewGraphFor(kDataset);
  EndpointFinder finder(graph.get());
  uint64_t positions = 0;
  for (auto _ : state) {
    for (const WaypointPosition& p : c.positions) {
      benchmark::DoNotOptimize(finder.FindEndpoints({p}));
      ++positions;
    }
  }
  // The rate is positions per second, and the inversion turns it into seconds per position: 64000
  // positions in 0.128 s give 0.000002, or 2000 ns.
  state.counters["ns_per_position"] = benchmark::Counter(
      double(positions), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindEndpoints)->Unit(benchmark::kMicrosecond);

// The baseline: the same roads, already unpacked, in the dependency R-tree of
// their boxes (radians); nearest boxes first, each road projected, until the
// next box is farther than the nearest road found.
void BM_RTreeNearestRoad(benchmark::State& state) {
  namespace bg = boost::geometry;
  namespace bgi = boost::geometry::index;
  using Point = bg::model::point<double, 2, bg::cs::cartesian>;
  using Box = bg::model::box<Point>;
  DenseCell& c = Cell();
  std::vector<SpherixPolyline> lines;
  std::vector<std::pair<Box, size_t>> boxes;
  for (const auto& road : c.roads) {
    std::vector<SpherixLatLng> v;
    // An inverse box has its corners swapped to the extremes, so the first expand makes it exactly
    // the first point.
    Box box = bg::make_inverse<Box>();
    for (const LatLngE5& e5 : road) {
      v.emplace_back(E5ToRadians(e5.first), E5ToRadians(e5.second));
      bg::expand(box, Point(E5ToRadians(e5.first), E5ToRadians(e5.second)));
    }
    // The index is taken before the line is appended, so it is the position the line is about to
    // get.
    boxes.emplace_back(box, lines.size());
    lines.emplace_back(v);
  }
  const bgi::rtree<std::pair<Box, size_t>, bgi::quadratic<16>> tree(boxes.begin(), boxes.end());
  uint64_t positions = 0;
  for (auto _ : state) {
    for (const WaypointPosition& p : c.positions) {
      const Point at(p.latitude, p.longitude);
      const SpherixPoint point = SpherixLatLng(p.latitude, p.longitude).ToPoint();
      // Larger than any angle in radians, which is at most pi, so the first box is never rejected.
      double best = 10;
      // Boxes come in order of distance. Asking for all of them leaves the stopping to the test
      // below.
      for (auto it = tree.qbegin(bgi::nearest(at, static_cast<unsigned>(boxes.size())));
           it != tree.qend(); ++it) {
        // The box distance is flat and `best` is an angle on the sphere. They are comparable here
        // because the cell touches the equator: at 0.35 degree a step of longitude shrinks only by
        // a factor of 0.99998.
        if (bg::distance(at, it->first) > best) break;
        int next = 0;
        best = std::min(best, SpherixPoint::Angle(point, lines[it->second].Project(point, &next)));
      }
      benchmark::DoNotOptimize(best);
      ++positions;
    }
  }
  state.counters["ns_per_position"] = benchmark::Counter(
      double(positions), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RTreeNearestRoad)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace routing
}  // namespace carmo_vzd_offline
