// One moving sample through the magic eraser on a scene of 10k small quads
// (the segment query, hiding what it hits), against the same segment query
// run over every element without the tool around it, and against the floor:
// a bare R-tree of the elements' world bounds asked for the segment's box,
// and the exact test of each element it gives.
#include <benchmark/benchmark.h>

#include <boost/function_output_iterator.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/geometry/spatial/boost_adapters.h"
#include "engine/input/input_dispatch.h"
#include "engine/realtime/magic_eraser/magic_eraser.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/util/dbg/testing/quiet_engine.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

constexpr int kElements = 10000;
constexpr float kSegmentLength = 20.0f;

// The scene, its GL context and the segments both benchmarks walk.
class EraserWorld {
 public:
  bool Create(benchmark::State& state) {
    if (!gl_.Create(16, 16)) {
      state.SkipWithError(gl_.error().c_str());
      return false;
    }
    testing::QuietEngine();
    graph = std::make_shared<SceneGraph>(nullptr, std::make_shared<testing::ExactIndexFactory>());
    std::mt19937 random(4);
    std::uniform_real_distribution<float> at(0.0f, 1000.0f), angle(0.0f, 6.2831853f);
    for (int i = 0; i < kElements; ++i) {
      testing::AddQuad(graph.get(), std::to_string(100000 + i),
                       rect::CreateAtPoint({at(random), at(random)}, 6, 6));
    }
    for (int i = 0; i < 256; ++i) {
      const glm::vec2 p(at(random), at(random));
      const float a = angle(random);
      segments.push_back({p, p + kSegmentLength * glm::vec2(std::cos(a), std::sin(a))});
    }
    camera.SetScreenDim({1000, 1000});
    camera.SetWorldWindow(rect::FromCorners({0, 0}, {1000, 1000}));
    return true;
  }
  ~EraserWorld() {
    graph.reset();
    testing::ForgetLogs();
  }

  struct Segment {
    glm::vec2 from, to;
  };
  std::shared_ptr<SceneGraph> graph;
  std::vector<Segment> segments;
  Camera camera;

 private:
  orv_testing::EglTestContext gl_;
};

void BM_MagicEraserSample(benchmark::State& state) {
  EraserWorld world;
  if (!world.Create(state)) return;
  auto dispatch = std::make_shared<input::InputDispatch>(nullptr);
  MagicEraser eraser(dispatch, world.graph, false);
  input::InputData sample;
  sample.type = 1;
  sample.flags = input::InContact | input::Primary;
  size_t i = 0;
  for (auto _ : state) {
    const EraserWorld::Segment& s = world.segments[i++ & 255];
    sample.lastWorldPos = s.from;
    sample.worldPos = s.to;
    sample.time += 0.01;
    benchmark::DoNotOptimize(eraser.OnInput(sample, world.camera));
    // The erased elements come back, so that every sample finds a full scene.
    state.PauseTiming();
    eraser.Enable(true);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MagicEraserSample)->Unit(benchmark::kMicrosecond);

void BM_SegmentHitQuery(benchmark::State& state) {
  EraserWorld world;
  if (!world.Create(state)) return;
  const float width = world.camera.ConvertDistance(
      SegmentHitTestRadiusCm(1), CoordType::CentimeterDistance, CoordType::WorldDistance);
  size_t i = 0;
  std::vector<ElementId> hits;
  for (auto _ : state) {
    const EraserWorld::Segment& s = world.segments[i++ & 255];
    const SpatialQuery query = SegmentQuery(s.from, s.to, width);
    hits.clear();
    for (const ElementId id : world.graph->element_index().GetOrderedIds()) {
      if (world.graph->ElementIntersects(id, query)) hits.push_back(id);
    }
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_SegmentHitQuery)->Unit(benchmark::kMicrosecond);

void BM_BoxedSegmentHitQuery(benchmark::State& state) {
  namespace bgi = boost::geometry::index;
  EraserWorld world;
  if (!world.Create(state)) return;
  using Boxed = std::pair<rect, ElementId>;
  std::vector<Boxed> boxes;
  for (const ElementId id : world.graph->element_index().GetOrderedIds()) {
    boxes.emplace_back(world.graph->BoundsOf(std::vector<ElementId>{id}), id);
  }
  const bgi::rtree<Boxed, bgi::quadratic<16>> tree(boxes.begin(), boxes.end());
  const float width = world.camera.ConvertDistance(
      SegmentHitTestRadiusCm(1), CoordType::CentimeterDistance, CoordType::WorldDistance);
  size_t i = 0;
  std::vector<ElementId> hits;
  for (auto _ : state) {
    const EraserWorld::Segment& s = world.segments[i++ & 255];
    const SpatialQuery query = SegmentQuery(s.from, s.to, width);
    const rect box = rect::FromCorners(glm::min(s.from, s.to), glm::max(s.from, s.to))
                         .Inset(glm::vec2(-0.7072f * width));  // the swept square at any angle
    hits.clear();
    tree.query(bgi::intersects(box), boost::make_function_output_iterator([&](const Boxed& v) {
                 if (world.graph->ElementIntersects(v.second, query)) hits.push_back(v.second);
               }));
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_BoxedSegmentHitQuery)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillora
