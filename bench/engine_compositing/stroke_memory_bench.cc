// Resident bytes per stroke of what the scene keeps for drawing and hit
// testing, at 1k, 10k and 50k strokes of 2 (a quad) and 64 triangles, split
// by owner. Each owner's part is built alone for all the strokes, the heap
// read before and after (malloc's in-use bytes, mmapped blocks included):
//   meshes_cpu       the packed meshes as converted, before their upload
//   gpu_copy         what the upload adds: buffer objects and, on Mesa's
//                    llvmpipe, the driver's copy of the data, in this process
//   meshes_kept      the meshes as the poly store keeps them, CPU geometry
//                    released once uploaded
//   hit_test_indexes each element's R-tree of its triangles and its outline
//   bounds_index     the scene's R-tree of the elements' world boxes
//   scene_graph      every table of the scene graph with all of the above
//                    inside it, the whole cost of a stroke's scene side
// and, apart, all that a triple-buffered renderer keeps once it has drawn a
// view of 300 of them: its images (fixed, 64 x 64 here) and its tables, in
// all and per stroke of the scene.
// The time is that of building the scene graph's part; the counters are the
// measurement.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry/spatial/rtree.h"
#include "engine/input/input_dispatch.h"
#include "engine/public/listeners.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/compositing/triple_buffered_renderer.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/gl_managers/testing/fake_frame_end_source.h"
#include "engine/scene/data/common/testing/processed_lines.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/scene/graph/element_bounds_index.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/settings/flags.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

void Gl() {
  static orv_testing::EglTestContext* gl = [] {
    auto* context = new orv_testing::EglTestContext();
    if (!context->Create(64, 64)) {
      std::fprintf(stderr, "stroke memory benchmark: %s\n", context->error().c_str());
      std::abort();
    }
    return context;
  }();
  (void)gl;
}

double HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

rect StrokeRect(int i) {
  const float x = static_cast<float>((i * 7) % 4000), y = static_cast<float>((i * 13) % 4000);
  return rect::FromCorners({x, y}, {x + 6, y + 6});
}

std::unique_ptr<OptimizedMesh> StrokeMesh(int i, int triangles) {
  if (triangles == 2) return testing::QuadMesh(StrokeRect(i));
  return testing::FanMesh(StrokeRect(i), triangles);
}

void BM_StrokeResidentBytes(benchmark::State& state) {
  Gl();
  const int n = static_cast<int>(state.range(0));
  const int triangles = static_cast<int>(state.range(1));
  auto platform = std::make_shared<testing::RecordingPlatform>();
  auto resources = std::make_shared<GLResourceManager>(
      platform, std::make_shared<testing::FakeFrameEndSource>());
  const double per = 1.0 / n;
  double meshes_cpu = 0, gpu_copy = 0, meshes_kept = 0, hit_test = 0, bounds = 0, graph_bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::vector<std::unique_ptr<OptimizedMesh>> meshes;
      meshes.reserve(n);
      double at = HeapBytes();
      for (int i = 0; i < n; ++i) meshes.push_back(StrokeMesh(i, triangles));
      meshes_cpu = (HeapBytes() - at) * per;
      {
        std::vector<std::shared_ptr<spatial::SpatialIndex>> indexes;
        indexes.reserve(n);
        const double before = HeapBytes();
        for (const auto& mesh : meshes) indexes.push_back(std::make_shared<spatial::RTree>(*mesh));
        hit_test = (HeapBytes() - before) * per;
      }
      at = HeapBytes();
      for (auto& mesh : meshes) mesh->GenVBO(GL_STATIC_DRAW);
      glFinish();
      gpu_copy = (HeapBytes() - at) * per;
      at = HeapBytes();
      for (auto& mesh : meshes) mesh->ReleaseCpuGeometry();
      meshes_kept = meshes_cpu + gpu_copy + (HeapBytes() - at) * per;
    }
    {
      ElementBoundsIndex index;
      const double at = HeapBytes();
      for (int i = 0; i < n; ++i) {
        index.Set(ElementId(static_cast<uint32_t>(4 * i + 1)), StrokeRect(i));
      }
      bounds = (HeapBytes() - at) * per;
    }
    std::vector<ElementId> ids;
    ids.reserve(n);
    const double at = HeapBytes();
    auto graph = std::make_shared<SceneGraph>(std::make_shared<GLHost>(),
                                              std::make_shared<testing::ExactIndexFactory>());
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      ids.push_back(testing::AddQuad(graph.get(), "e" + std::to_string(i), StrokeRect(i),
                                     kInvalidElementId, SourceDetails::FromEngine(),
                                     StrokeMesh(i, triangles)));
    }
    glFinish();
    state.PauseTiming();
    graph_bytes = (HeapBytes() - at) * per;
    graph.reset();
    state.ResumeTiming();
  }
  state.counters["meshes_cpu"] = meshes_cpu;
  state.counters["gpu_copy"] = gpu_copy;
  state.counters["meshes_kept"] = meshes_kept;
  state.counters["hit_test_indexes"] = hit_test;
  state.counters["bounds_index"] = bounds;
  state.counters["scene_graph"] = graph_bytes;
}
BENCHMARK(BM_StrokeResidentBytes)
    ->ArgsProduct({{1000, 10000, 50000}, {2, 64}})
    ->Iterations(1)
    ->Repetitions(1)  // the counters do not vary
    ->Unit(benchmark::kMillisecond);

// Strokes 0, n/300, 2n/300, ... in a 64 x 64 view, the others far from it.
rect ViewOrFar(int i, int n) {
  const bool shown = static_cast<long>(i + 1) * 300 / n != static_cast<long>(i) * 300 / n;
  const float x = static_cast<float>(shown ? (i * 37) % 60 : 1000 + (i * 7) % 4000);
  const float y = static_cast<float>(shown ? (i * 53) % 60 : (i * 13) % 4000);
  return rect::FromCorners({x, y}, {x + 4, y + 4});
}

void BM_RendererResidentBytes(benchmark::State& state) {
  Gl();
  const int n = static_cast<int>(state.range(0));
  auto platform = std::make_shared<testing::RecordingPlatform>();
  auto resources = std::make_shared<GLResourceManager>(
      platform, std::make_shared<testing::FakeFrameEndSource>());
  auto frames = std::make_shared<FrameState>(platform, std::make_shared<GLHost>());
  auto graph = std::make_shared<SceneGraph>(std::make_shared<GLHost>(),
                                            std::make_shared<testing::ExactIndexFactory>());
  for (int i = 0; i < n; ++i) testing::AddQuad(graph.get(), "e" + std::to_string(i), ViewOrFar(i, n));
  auto clock = std::make_shared<testing::FakeClock>();
  const SceneRendererDeps deps{
      frames,
      std::make_shared<input::InputDispatch>(
          std::make_shared<settings::Flags>(std::make_shared<GLHost>())),
      graph, clock, resources};
  Camera camera;
  camera.SetScreenDim({64, 64});
  camera.SetWorldWindow(rect::FromCorners({0, 0}, {64, 64}));
  // A renderer's first pass in the process leaves the driver's one-time
  // state (compiled programs and the like): a first renderer takes it.
  const auto draw = [&](TripleBufferedRenderer& renderer) {
    renderer.Resize({64, 64});
    frames->FrameStart(0);
    renderer.Update(Timer(clock, 1e9), camera, 0);
    renderer.Draw(camera, 0);
    frames->FrameEnd(camera);
    glFinish();
  };
  {
    TripleBufferedRenderer first(deps);
    draw(first);
  }
  double bytes = 0;
  size_t shown = 0;
  for (auto _ : state) {
    const double at = HeapBytes();
    TripleBufferedRenderer renderer(deps);
    draw(renderer);
    bytes = HeapBytes() - at;
    shown = renderer.back_list().size();
  }
  if (shown != 300) state.SkipWithError("the view does not show 300 strokes");
  state.counters["renderer_bytes"] = bytes;
  state.counters["renderer_per_stroke"] = bytes / n;
}
BENCHMARK(BM_RendererResidentBytes)
    ->Arg(1000)->Arg(10000)->Arg(50000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
