// The first frame after a composited stroke leaves the scene, with 300
// strokes in view out of 1k, 10k and 50k: the undo of a stroke just added on
// top, and the removal of a stroke in the middle of the z-order. Either makes
// the triple-buffered renderer clear its back and redraw what the view shows,
// so the frame should cost the same at every size: the ratio rows compare
// /50000 with /1000, and each frame with a lean loop that draws the same 300
// quads through the same double buffer.
// Every frame ends with glFinish, so the GL work is inside the timing.
// Mesa's surfaceless EGL, a clock that stands still.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/compositing/triple_buffered_renderer.h"
#include "engine/rendering/gl_managers/testing/fake_frame_end_source.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/settings/flags.h"
#include "gl/egl_test_context.h"
#include "quad_floors.h"
#include "quad_scene.h"

namespace quillora {
namespace {

constexpr int kScreen = bench::kQuadScreen;
constexpr int kInView = 300;
const glm::vec4 kColor(1, 0, 0, 1);  // the fixture's quads

// Whether stroke i of n is one of the 300 in view: they are spread evenly
// through the z-order.
bool InView(int i, int n) {
  return static_cast<long>(i + 1) * kInView / n != static_cast<long>(i) * kInView / n;
}

rect QuadOf(int i, int n) {
  if (InView(i, n)) {
    const float x = static_cast<float>((i * 37) % (kScreen - 4));
    const float y = static_cast<float>((i * 53) % (kScreen - 4));
    return rect::FromCorners({x, y}, {x + 4, y + 4});
  }
  // Far to the right of the view, over a region much larger than it.
  const float x = static_cast<float>(2 * kScreen + (i * 7) % 8000);
  const float y = static_cast<float>((i * 13) % 8000);
  return rect::FromCorners({x, y}, {x + 4, y + 4});
}

// `strokes` 4 x 4 quads, 300 of them in the view; the floor's copies of
// those 300. Built once per size and kept for every run and repetition.
struct Scene : bench::QuadScene {
  explicit Scene(int strokes) : QuadScene("frame after removal benchmark") {
    MakeGraph();
    std::vector<rect> shown;
    for (int i = 0; i < strokes; ++i) {
      ids.push_back(testing::AddQuad(graph.get(), "e" + std::to_string(i), QuadOf(i, strokes)));
      if (InView(i, strokes)) {
        shown.push_back(QuadOf(i, strokes));
        if (middle < 0 && i >= strokes / 2) middle = i;
      }
    }
    floor = std::make_unique<bench::QuadFloors>(resources, shown, kColor);
  }

  std::vector<ElementId> ids;  // bottom first
  int middle = -1;             // the first stroke in view from the middle of the order up
  std::unique_ptr<bench::QuadFloors> floor;
};

Scene& SceneOf(int strokes) {
  static auto* scenes = new std::map<int, std::unique_ptr<Scene>>();
  std::unique_ptr<Scene>& scene = (*scenes)[strokes];
  if (scene == nullptr) scene = std::make_unique<Scene>(strokes);
  return *scene;
}

void BindScreen() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, kScreen, kScreen);
}

// One frame as the engine draws it; the clock stands still, so the budget
// never runs out.
void Frame(Scene& scene, TripleBufferedRenderer& renderer) {
  scene.frames->FrameStart(0);
  renderer.Update(Timer(scene.clock, 1e9), scene.camera, 0);
  BindScreen();
  renderer.Draw(scene.camera, 0);
  scene.frames->FrameEnd(scene.camera);
  glFinish();
}

bool Idle(const TripleBufferedRenderer& renderer) {
  return renderer.front_valid() && renderer.back_started() && renderer.new_elements().empty() &&
         renderer.cursor() >= renderer.back_list().size();
}

void Settle(Scene& scene, TripleBufferedRenderer& renderer) {
  for (int i = 0; i < 100 && !Idle(renderer); ++i) Frame(scene, renderer);
}

// Untimed: a stroke in view added on top and folded into the back. Timed:
// its removal, as its undo does, and the next frame.
void BM_FrameAfterUndoOfAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene& scene = SceneOf(n);
  TripleBufferedRenderer renderer(scene.Deps());
  renderer.Resize({kScreen, kScreen});
  Settle(scene, renderer);
  size_t wrong = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const ElementId added = testing::AddQuad(scene.graph.get(), "added",
                                             rect::FromCorners({250, 250}, {258, 258}));
    Settle(scene, renderer);
    wrong += renderer.back_list().empty() || renderer.back_list().back() != added;
    const ElementId ids[] = {added};
    state.ResumeTiming();
    scene.graph->RemoveElements(ids, SourceDetails::FromEngine());
    Frame(scene, renderer);
    wrong += !Idle(renderer) || renderer.last_step_draws() != static_cast<size_t>(kInView);
  }
  if (wrong != 0) state.SkipWithError("a frame did not redraw exactly the strokes in view");
  state.counters["scene"] = static_cast<double>(scene.graph->element_index().size());
}

// Timed: the removal of a composited stroke in the middle of the z-order and
// the next frame. Untimed: the same quad put back in its place.
void BM_FrameAfterRemove(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene& scene = SceneOf(n);
  TripleBufferedRenderer renderer(scene.Deps());
  renderer.Resize({kScreen, kScreen});
  Settle(scene, renderer);
  const int k = scene.middle;
  size_t wrong = 0;
  for (auto _ : state) {
    const ElementId ids[] = {scene.ids[k]};
    scene.graph->RemoveElements(ids, SourceDetails::FromEngine());
    Frame(scene, renderer);
    state.PauseTiming();
    wrong += !Idle(renderer) || renderer.last_step_draws() != static_cast<size_t>(kInView - 1);
    scene.ids[k] = testing::AddQuad(scene.graph.get(), "e" + std::to_string(k), QuadOf(k, n),
                                    scene.ids[k + 1]);
    Settle(scene, renderer);
    state.ResumeTiming();
  }
  if (wrong != 0) state.SkipWithError("a frame did not redraw exactly the strokes in view");
  state.counters["scene"] = static_cast<double>(scene.graph->element_index().size());
}

// The renderer's own plumbing around a lean loop over the 300 quads in view:
// clear the back, draw each, resolve, show.
void BM_LeanVisibleFloor(benchmark::State& state) {
  Scene& scene = SceneOf(1000);
  DoubleBuffer buffers(scene.clock, scene.resources);
  buffers.Resize({kScreen, kScreen});
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (auto _ : state) {
    buffers.ClearBack(scene.camera);
    scene.floor->DrawEach(scene.camera);
    buffers.Resolve();
    BindScreen();
    buffers.BlitFrontToWindow(scene.camera, BlitFilter{0});
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kInView);
}

// Equal iteration counts, so that the ratio rows find the floor by the
// same name suffix.
constexpr int kIterations = 20;

const bool registered = [] {
  benchmark::RegisterBenchmark("BM_LeanVisibleFloor", BM_LeanVisibleFloor)
      ->Iterations(kIterations)->Unit(benchmark::kMicrosecond);
  for (const int strokes : {1000, 10000, 50000}) {
    benchmark::RegisterBenchmark("BM_FrameAfterUndoOfAdd", BM_FrameAfterUndoOfAdd)
        ->Arg(strokes)->Iterations(kIterations)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FrameAfterRemove", BM_FrameAfterRemove)
        ->Arg(strokes)->Iterations(kIterations)->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
}  // namespace quillora
