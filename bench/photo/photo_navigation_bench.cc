// Navigation costs: a rail rebuild against a plain binary-heap shortest-path
// search over the same graph, and a drag step against one relative-orientation
// query. The grid and provider are shared with the frame benchmark.
#include <functional>
#include <queue>
#include <vector>

#include "benchmark/benchmark.h"
#include "render/photo/core/renderer_impl.h"
#include "photo_grid.h"

namespace vzd_photo {
namespace {

void BM_RailRebuild(benchmark::State& state) {
  swipe::AreaConnectivityStore store;
  LoadGrid(&store);
  overlay::RailGraph graph(&store, 20);
  // Index 12 is 2 * 5 + 2, the middle of the grid, and the plain search below starts from the same
  // photo.
  const swipe::PhotoNode centre = overlay::NodeOf(Grid()[12]);
  for (auto _ : state) {
    graph.Update(centre);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RailRebuild);

// The same search over a prebuilt adjacency list: nodes, edges, no store.
void BM_PlainDijkstra(benchmark::State& state) {
  const std::vector<TestVertex> grid = Grid();
  std::vector<std::vector<std::pair<int, double>>> adjacency(grid.size());
  for (size_t i = 0; i < grid.size(); ++i) {
    for (uint32_t j : grid[i].neighbours) {
      // The weights are worked out before timing starts, so the loop measures only the search.
      adjacency[i].emplace_back(static_cast<int>(j),
                                math::ChordDistance({grid[i].lng, grid[i].lat, 0}, {grid[j].lng, grid[j].lat, 0}));
    }
  }
  for (auto _ : state) {
    std::vector<char> done(grid.size(), 0);
    std::vector<int> order;
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    heap.push({0.0, 12});
    // Stops after 20 of the 25 photos, the same number the rail graph above is given.
    while (!heap.empty() && order.size() < 20) {
      const auto [d, i] = heap.top();
      heap.pop();
      // A photo is pushed again for each settled neighbour that reaches it first, and stale
      // entries are dropped here. Photo 18 is pushed from both 13 and 17; whichever entry pops
      // first carries the shortest distance, and the other is ignored.
      if (done[static_cast<size_t>(i)]) continue;
      done[static_cast<size_t>(i)] = 1;
      order.push_back(i);
      for (const auto& [j, w] : adjacency[static_cast<size_t>(i)]) {
        if (!done[static_cast<size_t>(j)]) heap.push({d + w, j});
      }
    }
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(BM_PlainDijkstra);

void BM_DragMoved(benchmark::State& state) {
  swipe::AreaConnectivityStore store;
  LoadGrid(&store);
  GridProvider provider;
  swipe::SwipeImpl swipe(&store, &provider);
  const auto camera = overlay::CameraAt(Grid()[12], 0, 90, 60, 400);
  // The drag is begun once, outside the loop, so only the moves are timed.
  swipe.dragStarted(false, api::RenderOptions(), camera, 200, 300);
  double x = 200;
  for (auto _ : state) {
    // Alternating between 200 and 201 makes every call a real move of one unit while the drag
    // stays near its start, however many iterations run.
    x = x == 200 ? 201 : 200;  // a small back-and-forth drag
    benchmark::DoNotOptimize(swipe.dragMoved(camera, x, 300));
  }
}
BENCHMARK(BM_DragMoved);

void BM_ComputeRelativeOrientation(benchmark::State& state) {
  api::PlatformContext platform;
  core::RendererImpl renderer(&platform, false, 1);
  const auto camera = overlay::CameraAt(Grid()[12], 0, 90, 60, 400);
  carmo_shared::geom::Location target;
  // Photo 13 is the centre's next neighbour along x, 8 * (3 - 2) = 8 m away.
  target.set_lng_degrees(Grid()[13].lng);
  target.set_lat_degrees(Grid()[13].lat);
  for (auto _ : state) benchmark::DoNotOptimize(renderer.computeRelativeOrientation(camera, target));
}
BENCHMARK(BM_ComputeRelativeOrientation);

}  // namespace
}  // namespace vzd_photo
