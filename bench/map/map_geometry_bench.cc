// Road strips of 10^5 points against memcpy of the bytes they write; the
// tessellator against GLU driven directly; large loops of the shapes that
// cost the sweep most, tessellated, against sorting their points; nine-patch
// Render against memcpy of its output.
#include <GL/glu.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "benchmark/benchmark.h"
#include "loop_sort_floor.h"
#include "jni/vertex_data_builder.h"
#include "map/api/model/loop_shapes_for_test.h"
#include "map/api/model/tessellator.h"
#include "map/internal/store/resource/api/ninepatch.h"
#include "map/internal/vector/gl/road_vertices.h"

namespace {

using vzd_map::RoadPoint;

std::vector<RoadPoint> Zigzag(int n) {
  std::vector<RoadPoint> points;
  for (int i = 0; i < n; ++i) points.push_back({10.0f * i, (i % 2) * 7.0f});
  return points;
}

void BM_RoadStrip(benchmark::State& state) {
  const std::vector<RoadPoint> points = Zigzag(100000);
  const std::vector<vzd_map::RoadRun> runs{{100000, 1, 2.0f, 1.0f}};
  vzd_map::VertexDataBuilder b;
  b.Setup(0x61, 0);
  for (auto _ : state) {
    b.Clear();
    vzd_map::AddRoadStrip(points, runs, 1, 1, vzd_map::RoadLayout::kCompact, 3, nullptr, &b);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * b.used());
}
BENCHMARK(BM_RoadStrip);

void BM_RoadStripBytesMemcpy(benchmark::State& state) {
  const std::vector<RoadPoint> points = Zigzag(100000);
  vzd_map::VertexDataBuilder b;
  b.Setup(0x61, 0);
  vzd_map::AddRoadStrip(points, {}, 1, 1, vzd_map::RoadLayout::kCompact, 3, nullptr, &b);
  std::vector<uint8_t> out(b.used());
  for (auto _ : state) {
    memcpy(out.data(), b.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * out.size());
}
BENCHMARK(BM_RoadStripBytesMemcpy);

// A star polygon of n points, self-intersecting for odd steps.
std::vector<int32_t> Star(int n, int step) {
  std::vector<int32_t> xy;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * ((i * step) % n) / n;
    const double r = (i % 2) ? 400 : 1000;
    xy.push_back(static_cast<int32_t>(r * std::cos(a)));
    xy.push_back(static_cast<int32_t>(r * std::sin(a)));
  }
  return xy;
}

void BM_Tessellator(benchmark::State& state) {
  const std::vector<int32_t> xy = Star(static_cast<int>(state.range(0)), 1);
  std::unique_ptr<vzd_map::Tessellator> t = vzd_map::Tessellator::Create();
  for (auto _ : state) {
    t->Clear();
    t->SetIntPoints(xy.data(), static_cast<int32_t>(xy.size() / 2));
    t->AddLoop(0, static_cast<int32_t>(xy.size() / 2));
    benchmark::DoNotOptimize(t->indices().data());
  }
}
BENCHMARK(BM_Tessellator)->Arg(64)->Arg(1024);

void GLAPIENTRY CountVertex(void*, void* count) { ++*static_cast<size_t*>(count); }
void GLAPIENTRY IgnoreEdge(GLboolean) {}

void BM_GluDirect(benchmark::State& state) {
  const std::vector<int32_t> xy = Star(static_cast<int>(state.range(0)), 1);
  std::vector<GLdouble> coords;
  for (size_t i = 0; i < xy.size(); i += 2) coords.insert(coords.end(), {double(xy[i]), double(xy[i + 1]), 0.0});
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&CountVertex));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(&IgnoreEdge));
  gluTessNormal(tess, 0, 0, 1);
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  size_t count = 0;
  for (auto _ : state) {
    gluTessBeginPolygon(tess, &count);
    gluTessBeginContour(tess);
    for (size_t i = 0; i < coords.size(); i += 3) gluTessVertex(tess, &coords[i], &coords[i]);
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
  }
  benchmark::DoNotOptimize(count);
  gluDeleteTess(tess);
}
BENCHMARK(BM_GluDirect)->Arg(64)->Arg(1024);

// Large loops, per point: the whole loops the sweep takes up to 20000 points
// and the cut ones beyond should cost about the same per point at any size.
// Their floor is the sweep's own first step, sorting the points by x then y.

// The loops are made once per process: a smooth star of 200000 points takes
// longer to make than to tessellate, and every run of a benchmark asks again.
enum class Shape { kSnowflake, kStar };

const std::vector<int32_t>& CachedLoop(Shape shape, int64_t points) {
  static std::map<std::pair<Shape, int64_t>, std::vector<int32_t>> loops;
  std::vector<int32_t>& xy = loops[{shape, points}];
  if (xy.empty()) {
    if (shape == Shape::kSnowflake) {
      int level = 0;
      while (3 * (int64_t{1} << (2 * level)) < points) ++level;
      xy = vzd_map::loop_shapes::Snowflake(level);
    } else {
      xy = vzd_map::loop_shapes::SmoothStar(static_cast<int>(points));
    }
  }
  return xy;
}

const std::vector<int32_t>& SnowflakeLoop(int64_t points) { return CachedLoop(Shape::kSnowflake, points); }
const std::vector<int32_t>& StarLoop(int64_t points) { return CachedLoop(Shape::kStar, points); }

// The loop driven as Java drives it: points and base set for the batch, the
// loop added, the indices and synthetic vertices copied out.
void TessellateLoop(benchmark::State& state, const std::vector<int32_t>& xy) {
  const int32_t n = static_cast<int32_t>(xy.size() / 2);
  if (n != state.range(0)) {
    state.SkipWithError("no loop of that many points");
    return;
  }
  std::unique_ptr<vzd_map::Tessellator> t = vzd_map::Tessellator::Create();
  std::vector<int32_t> indices, synthetic;
  for (auto _ : state) {
    t->Clear();
    t->SetIntPoints(xy.data(), n);
    t->set_synthetic_base(n);
    // A refused loop adds nothing, and would pass for a fast one.
    if (t->AddLoop(0, n) != vzd_map::LoopResult::kAdded || t->indices().empty()) {
      state.SkipWithError("loop not tessellated");
      break;
    }
    indices.assign(t->indices().begin(), t->indices().end());
    synthetic.assign(t->int_synthetic().begin(), t->int_synthetic().end());
    benchmark::DoNotOptimize(indices.data());
    benchmark::DoNotOptimize(synthetic.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["point_time"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["triangles"] = static_cast<double>(indices.size() / 3);
}

void BM_TessellateSnowflake(benchmark::State& state) {
  TessellateLoop(state, SnowflakeLoop(state.range(0)));
}

void BM_TessellateStar(benchmark::State& state) {
  TessellateLoop(state, StarLoop(state.range(0)));
}

// The points copied into a scratch vector, as the tessellator copies its
// loop, and sorted by x then y.
void BM_SortLoopPoints(benchmark::State& state,
                       const std::vector<int32_t>& (*loop)(int64_t points)) {
  const std::vector<int32_t>& xy = loop(state.range(0));
  if (static_cast<int64_t>(xy.size() / 2) != state.range(0)) {
    state.SkipWithError("no loop of that many points");
    return;
  }
  bench_map::SortLoopPointsEachIteration(state, xy);
  const int64_t n = static_cast<int64_t>(xy.size() / 2);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["point_time"] = benchmark::Counter(
      static_cast<double>(n),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Koch snowflakes of levels 6, 7 and 8; the smallest loops are tessellated
// whole, the others in pieces. A 200000-point loop takes about 0.2 s: at
// 0.2 s a run, each repetition of it is one or two iterations, and the whole
// binary runs within half a minute at five repetitions.
constexpr double kLargeLoopMinTime = 0.2;
BENCHMARK(BM_TessellateSnowflake)->Arg(12288)->Arg(49152)->Arg(196608)
    ->Unit(benchmark::kMillisecond)->MinTime(kLargeLoopMinTime);
BENCHMARK(BM_TessellateStar)->Arg(10000)->Arg(50000)->Arg(200000)
    ->Unit(benchmark::kMillisecond)->MinTime(kLargeLoopMinTime);
BENCHMARK_CAPTURE(BM_SortLoopPoints, snowflake, &SnowflakeLoop)->Arg(12288)->Arg(49152)
    ->Arg(196608)->Unit(benchmark::kMillisecond)->MinTime(kLargeLoopMinTime);
BENCHMARK_CAPTURE(BM_SortLoopPoints, star, &StarLoop)->Arg(10000)->Arg(50000)->Arg(200000)
    ->Unit(benchmark::kMillisecond)->MinTime(kLargeLoopMinTime);

std::unique_ptr<util_graphics_ninepatch::Ninepatch> Patch() {
  const int w = 64, h = 64;
  std::vector<uint32_t> pixels(w * h);
  for (int i = 0; i < w * h; ++i) pixels[i] = 0xff000000u | i;
  std::vector<uint8_t> chunk(32 + 16, 0);
  chunk[0] = 1;
  chunk[1] = 2;
  chunk[2] = 2;
  const int32_t divs[4] = {16, 48, 16, 48};
  memcpy(chunk.data() + 32, divs, 16);  // little-endian hosts
  return util_graphics_ninepatch::Ninepatch::CreateFromChunk(pixels.data(), pixels.size(), w, h,
                                                             chunk.data(), chunk.size(), 0);
}

void BM_NinepatchRender(benchmark::State& state) {
  const std::unique_ptr<util_graphics_ninepatch::Ninepatch> n = Patch();
  std::vector<uint32_t> out;
  int64_t w, h;
  for (auto _ : state) {
    n->Render(512, 256, &out, &w, &h);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * out.size() * 4);
}
BENCHMARK(BM_NinepatchRender);

void BM_NinepatchOutputMemcpy(benchmark::State& state) {
  const std::unique_ptr<util_graphics_ninepatch::Ninepatch> n = Patch();
  std::vector<uint32_t> rendered;
  int64_t w, h;
  n->Render(512, 256, &rendered, &w, &h);
  std::vector<uint32_t> out(rendered.size());
  for (auto _ : state) {
    memcpy(out.data(), rendered.data(), out.size() * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * out.size() * 4);
}
BENCHMARK(BM_NinepatchOutputMemcpy);

}  // namespace
