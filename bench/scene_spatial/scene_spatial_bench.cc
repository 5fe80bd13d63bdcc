// Hit-test indices: bulk-loading an R-tree against sorting the same boxes and
// against the bare dependency R-tree loading them, a query against the same
// query on the bare dependency R-tree, a tap on a scene of 10k elements, one
// element's box changed among many equal boxes against among distinct ones,
// and tracing a 4096 x 4096 texture against its grown mask alone.
#include <benchmark/benchmark.h>

#include <boost/function_output_iterator.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/geometry/spatial/boost_adapters.h"
#include "engine/geometry/spatial/rtree.h"
#include "engine/geometry/spatial/testing/triangle_meshes.h"
#include "engine/geometry/spatial/texture_outline.h"
#include "engine/scene/graph/element_bounds_index.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/util/dbg/errors.h"
#include "gl/egl_test_context.h"
#include "orvane/log_capture.h"

namespace quillora {
namespace {

using geometry::Triangle;

// Small triangles scattered over a 4000-unit square, like a dense stroke.
std::vector<Triangle> Scatter(int n, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> at(0.0f, 4000.0f), off(-6.0f, 6.0f);
  std::vector<Triangle> out;
  for (int i = 0; i < n; ++i) {
    const glm::vec2 c(at(random), at(random));
    out.push_back({c + glm::vec2(off(random), off(random)), c + glm::vec2(off(random), off(random)),
                   c + glm::vec2(off(random), off(random))});
  }
  return out;
}

// range(0) triangles, split over meshes of at most 21000 (16-bit indices).
void BM_RTreeBuild(benchmark::State& state) {
  const std::vector<Triangle> all = Scatter(static_cast<int>(state.range(0)), 1);
  std::vector<OptimizedMesh> meshes;
  for (size_t i = 0; i < all.size(); i += 21000) {
    meshes.push_back(testing::TrianglesMesh(
        std::vector<Triangle>(all.begin() + i, all.begin() + std::min(all.size(), i + 21000))));
  }
  std::vector<const OptimizedMesh*> parts;
  for (const auto& m : meshes) parts.push_back(&m);
  for (auto _ : state) {
    spatial::RTree tree(parts);
    benchmark::DoNotOptimize(tree.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RTreeBuild)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMicrosecond);

void BM_SortBoxes(benchmark::State& state) {
  const std::vector<Triangle> all = Scatter(static_cast<int>(state.range(0)), 1);
  std::vector<rect> boxes;
  for (const Triangle& t : all) boxes.push_back(t.Envelope());
  for (auto _ : state) {
    std::vector<rect> sorted = boxes;
    std::sort(sorted.begin(), sorted.end(),
              [](const rect& a, const rect& b) { return a.Left() < b.Left(); });
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortBoxes)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMicrosecond);

namespace bgi = boost::geometry::index;
// The index's own tree type and values, without the meshes around them.
using BoxedTriangle = std::pair<rect, Triangle>;
using BareTree = bgi::rtree<BoxedTriangle, bgi::linear<16, 4>>;

std::vector<BoxedTriangle> Boxed(const std::vector<Triangle>& triangles) {
  std::vector<BoxedTriangle> out;
  out.reserve(triangles.size());
  for (const Triangle& t : triangles) out.emplace_back(t.Envelope(), t);
  return out;
}

void BM_BareRTreeBuild(benchmark::State& state) {
  const std::vector<BoxedTriangle> values = Boxed(Scatter(static_cast<int>(state.range(0)), 1));
  for (auto _ : state) {
    BareTree tree(values.begin(), values.end());
    benchmark::DoNotOptimize(tree.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareRTreeBuild)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMicrosecond);

std::vector<rect> Queries() {
  std::mt19937 random(2);
  std::uniform_real_distribution<float> at(0.0f, 4000.0f);
  std::vector<rect> out;
  for (int i = 0; i < 1024; ++i) out.push_back(rect::CreateAtPoint({at(random), at(random)}, 8, 8));
  return out;
}

void BM_RTreeIntersects(benchmark::State& state) {
  const OptimizedMesh mesh = testing::TrianglesMesh(Scatter(static_cast<int>(state.range(0)), 3));
  spatial::RTree tree(mesh);
  const std::vector<rect> queries = Queries();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tree.Intersects(queries[i++ & 1023], glm::mat4(1.0f)));
  }
}
BENCHMARK(BM_RTreeIntersects)->Arg(1000)->Arg(20000);

// The floor of a query: the same tree asked directly for the triangles whose
// box meets the query box, each tested exactly until one is hit.
void BM_BareRTreeIntersects(benchmark::State& state) {
  const std::vector<BoxedTriangle> values = Boxed(Scatter(static_cast<int>(state.range(0)), 3));
  const BareTree tree(values.begin(), values.end());
  const std::vector<rect> queries = Queries();
  const auto discard = boost::make_function_output_iterator([](const BoxedTriangle&) {});
  size_t i = 0;
  for (auto _ : state) {
    const rect& r = queries[i++ & 1023];
    const Triangle a{r.LeftBottom(), r.RightBottom(), r.LeftTop()};
    const Triangle b{r.RightBottom(), r.RightTop(), r.LeftTop()};
    bool hit = false;
    const auto exact = [&](const BoxedTriangle& v) {
      if (!hit) hit = a.Intersects(v.second) || b.Intersects(v.second);
      return false;
    };
    tree.query(bgi::intersects(r) && bgi::satisfies(exact), discard);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_BareRTreeIntersects)->Arg(1000)->Arg(20000);

// A tap on 10k overlapping quads, most of them missed.
void BM_TopElementIntersecting(benchmark::State& state) {
  orv_testing::EglTestContext gl;
  if (!gl.Create(16, 16)) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  SetExitHook([] {});
  orvane_platform::SetLogEcho(false);
  {
    SceneGraph graph(nullptr, std::make_shared<testing::ExactIndexFactory>());
    std::mt19937 random(4);
    std::uniform_real_distribution<float> at(0.0f, 1000.0f);
    for (int i = 0; i < 10000; ++i) {
      const glm::vec2 c(at(random), at(random));
      testing::AddQuad(&graph, std::to_string(100000 + i), rect::CreateAtPoint(c, 6, 6));
    }
    std::vector<glm::vec2> taps;
    for (int i = 0; i < 256; ++i) taps.emplace_back(at(random), at(random));
    size_t i = 0;
    for (auto _ : state) {
      ElementId id;
      benchmark::DoNotOptimize(graph.TopElementIntersecting(PointQuery(taps[i++ & 255], 2), &id));
    }
  }
  orvane_platform::TakeLogRecords();
}
BENCHMARK(BM_TopElementIntersecting)->Unit(benchmark::kMicrosecond);

// One element after another leaves its box for one of its own and comes
// back, in a scene of range(0) elements: all on one box (copies of a stroke,
// the placeholders of an open) or each on its own (the floor: no box is
// shared). One change per iteration.
void RunBoundsIndexMoves(benchmark::State& state, bool shared) {
  const int n = static_cast<int>(state.range(0));
  const auto own = [](int i) {
    const glm::vec2 c(static_cast<float>(i % 250) * 8.0f, static_cast<float>(i / 250) * 8.0f);
    return rect::CreateAtPoint(c, 6, 6);
  };
  const rect common = rect::FromCorners({0, 0}, {2000, 2000});
  ElementBoundsIndex index;
  for (int i = 0; i < n; ++i) index.Set(ElementId(4 * i + 1), shared ? common : own(i));
  int i = 0;
  bool away = false;
  for (auto _ : state) {
    const ElementId id(4 * i + 1);
    const rect home = shared ? common : own(i);
    index.Set(id, away ? home : own(i).Inset({-1, -1}));
    if (away) i = (i + 1) % n;
    away = !away;
  }
  state.counters["distinct_boxes"] = static_cast<double>(index.distinct_boxes());
}

void BM_BoundsIndexMoveAmongShared(benchmark::State& state) { RunBoundsIndexMoves(state, true); }
void BM_BoundsIndexMoveAmongDistinct(benchmark::State& state) { RunBoundsIndexMoves(state, false); }
BENCHMARK(BM_BoundsIndexMoveAmongShared)->Arg(1000)->Arg(50000)->MinTime(0.2);
BENCHMARK(BM_BoundsIndexMoveAmongDistinct)->Arg(1000)->Arg(50000)->MinTime(0.2);

// An opaque disc with a soft edge in the middle of a transparent square.
TexturePixels Disc(int32_t size) {
  TexturePixels image;
  image.width = image.height = size;
  image.pixels.assign(static_cast<size_t>(size) * size, 0u);
  const float r = size * 0.4f, c = size * 0.5f;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      if (std::hypot(x - c, y - c) < r) image.pixels[x + static_cast<size_t>(y) * size] = 0xFF0000FFu;
    }
  }
  return image;
}

void BM_TraceTexture(benchmark::State& state) {
  const TexturePixels image = Disc(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(spatial::BuildTextureOutlineIndex(image));
}
BENCHMARK(BM_TraceTexture)->Arg(4096)->Unit(benchmark::kMillisecond);

// The separable 3x3 dilation alone: the floor of the tracing.
void BM_OutlineMask(benchmark::State& state) {
  const TexturePixels image = Disc(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(spatial::BuildOutlineMask(image));
}
BENCHMARK(BM_OutlineMask)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
