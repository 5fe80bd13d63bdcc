// The floor of a loop's tessellation: the sweep's own first step, sorting
// the loop's points by x, then y, once an iteration.
#ifndef BENCH_MAP_LOOP_SORT_FLOOR_H_
#define BENCH_MAP_LOOP_SORT_FLOOR_H_

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "benchmark/benchmark.h"

namespace bench_map {

inline void SortLoopPointsEachIteration(benchmark::State& state, const std::vector<int32_t>& xy) {
  struct Point {
    int32_t x, y;
  };
  std::vector<Point> points;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) points.push_back({xy[i], xy[i + 1]});
  std::vector<Point> scratch;
  for (auto _ : state) {
    scratch = points;
    std::sort(scratch.begin(), scratch.end(),
              [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    benchmark::DoNotOptimize(scratch.data());
  }
}

}  // namespace bench_map

#endif  // BENCH_MAP_LOOP_SORT_FLOOR_H_
