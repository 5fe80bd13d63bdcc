// Full redraws of 1k, 10k and 50k small strokes, as a camera change over the
// whole scene needs them: the triple-buffered renderer invalidated and run
// to completion (back cleared, every stroke drawn, resolved, shown), against
// the same quads drawn by a lean per-element loop through the same double
// buffer, and by one batched draw. The direct renderer draws the same 10k to
// the screen, against the lean loop there. 4096 x 4096 exports (render
// targets and pixel buffer kept from the last one) of an empty scene, of
// strokes over the whole image and over a quarter of it, against a bare
// read-back of that size.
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
#include "engine/rendering/compositing/direct_renderer.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/compositing/triple_buffered_renderer.h"
#include "engine/rendering/export/image_exporter.h"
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
const glm::vec4 kColor(1, 0, 0, 1);  // the fixture's quads

// `elements` 4 x 4 quads spread over the screen (overlapping when many), all
// visible; the scene graph with them and the floors' copies of them. Built
// once per size and kept for every run and repetition.
struct Scene : bench::QuadScene {
  explicit Scene(int elements) : QuadScene("compositing benchmark") {
    const size_t heap_before = mallinfo2().uordblks;
    MakeGraph();
    std::vector<rect> quads;
    for (int i = 0; i < elements; ++i) {
      const float x = static_cast<float>((i * 7) % (kScreen - 4));
      const float y = static_cast<float>((i * 13) % (kScreen - 4));
      quads.push_back(rect::FromCorners({x, y}, {x + 4, y + 4}));
      testing::AddQuad(graph.get(), "e" + std::to_string(i), quads.back());
    }
    heap_per_stroke =
        elements == 0 ? 0 : static_cast<double>(mallinfo2().uordblks - heap_before) / elements;
    floors = std::make_unique<bench::QuadFloors>(resources, quads, kColor);
  }

  double heap_per_stroke = 0;  // scene graph, meshes and their buffers
  std::unique_ptr<bench::QuadFloors> floors;
};

Scene& SceneOf(int elements) {
  static std::map<int, std::unique_ptr<Scene>>* scenes = new std::map<int, std::unique_ptr<Scene>>();
  std::unique_ptr<Scene>& scene = (*scenes)[elements];
  if (scene == nullptr) scene = std::make_unique<Scene>(elements);
  return *scene;
}

void BindScreen() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, kScreen, kScreen);
}

void BM_FullRedraw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene& scene = SceneOf(n);
  TripleBufferedRenderer renderer(scene.Deps());
  renderer.Resize({kScreen, kScreen});
  size_t short_passes = 0;
  for (auto _ : state) {
    renderer.Invalidate();
    scene.frames->FrameStart(0);
    renderer.Update(Timer(scene.clock, 1e9), scene.camera, 0);  // the clock stands still
    BindScreen();
    renderer.Draw(scene.camera, 0);
    scene.frames->FrameEnd(scene.camera);
    glFinish();
    short_passes += renderer.last_step_draws() != static_cast<size_t>(n) || !renderer.front_valid();
  }
  if (short_passes != 0) state.SkipWithError("a frame did not redraw every stroke");
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["heap_bytes_per_stroke"] = scene.heap_per_stroke;
}
BENCHMARK(BM_FullRedraw)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The renderer's own plumbing around the lean loop: clear the back, draw,
// resolve, show.
template <bool kBatched>
void BM_BufferedFloor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene& scene = SceneOf(n);
  DoubleBuffer buffers(scene.clock, scene.resources);
  buffers.Resize({kScreen, kScreen});
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (auto _ : state) {
    buffers.ClearBack(scene.camera);
    if (kBatched) {
      scene.floors->DrawBatched(scene.camera);
    } else {
      scene.floors->DrawEach(scene.camera);
    }
    buffers.Resolve();
    BindScreen();
    buffers.BlitFrontToWindow(scene.camera, BlitFilter{0});
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK_TEMPLATE(BM_BufferedFloor, false)
    ->Name("BM_LeanPerElementFloor")
    ->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BufferedFloor, true)
    ->Name("BM_BatchedDrawFloor")
    ->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DirectFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene& scene = SceneOf(n);
  DirectRenderer renderer(scene.Deps());
  for (auto _ : state) {
    BindScreen();
    renderer.Draw(scene.camera, 0);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DirectFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LeanPerElementScreenFloor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene& scene = SceneOf(n);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (auto _ : state) {
    BindScreen();
    scene.floors->DrawEach(scene.camera);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LeanPerElementScreenFloor)->Arg(10000)->Unit(benchmark::kMillisecond);

// As the engine exports: one exporter, its render targets kept between
// exports, and one image whose pixel buffer the next export reads into.
// Arguments: the scene's quads (spread over the world's 512 x 512 units),
// the side of the exported page in world units (no quad, quads over the
// whole image, and quads over a quarter of it), and whether the page colour
// changes before every export, so none finds the page the last one left.
// The exporter and image of each scene live for the whole run, as the
// engine's one exporter does (4096-pixel targets take longer to make than
// many exports); one untimed export leaves them as later exports find them.
struct Exporting {
  ImageExporter exporter;
  ExportedImage image;
};

void BM_Export4096(benchmark::State& state) {
  Scene& scene = SceneOf(static_cast<int>(state.range(0)));
  const float page = static_cast<float>(state.range(1));
  static auto* exporting = new std::map<int64_t, std::unique_ptr<Exporting>>();
  std::unique_ptr<Exporting>& kept = (*exporting)[state.range(0)];
  const bool first = kept == nullptr;
  if (first) kept = std::make_unique<Exporting>();
  const bool recolour = state.range(2) != 0;
  TextureManager& textures = *scene.resources->texture_manager;
  BackgroundImageHolder& page_state = *scene.resources->background_state;
  const glm::vec4 page_colour = page_state.GetColor();
  int exports = 0;
  const auto export_once = [&] {
    if (recolour) {
      page_state.SetColor(textures, ++exports % 2 == 0 ? page_colour : glm::vec4(0.9f, 0.95f, 1, 1));
    }
    kept->exporter.Export(4096, rect::FromCorners({0, 0}, {page, page}), 0, scene.resources,
                          nullptr, scene.clock, *scene.graph, true, &kept->image);
  };
  if (first) export_once();
  ExportedImage& image = kept->image;
  for (auto _ : state) {
    export_once();
    benchmark::DoNotOptimize(image.pixels.data());
  }
  if (recolour) page_state.SetColor(textures, page_colour);
  state.SetBytesProcessed(state.iterations() * 4096LL * 4096 * 4);
}
BENCHMARK(BM_Export4096)
    ->Args({0, 512, 0})
    ->Args({1000, 512, 0})
    ->Args({1000, 1024, 0})
    ->Args({1000, 512, 1})
    ->UseRealTime()  // the GL work runs on the driver's threads
    ->Unit(benchmark::kMillisecond);

void BM_ReadPixels4096(benchmark::State& state) {
  SceneOf(0);
  GLuint fbo = 0, tex = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4096, 4096, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  std::vector<uint8_t> pixels(4096u * 4096 * 4);
  for (auto _ : state) {
    glReadPixels(0, 0, 4096, 4096, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  glDeleteTextures(1, &tex);
  glDeleteFramebuffers(1, &fbo);
  state.SetBytesProcessed(state.iterations() * 4096LL * 4096 * 4);
}
BENCHMARK(BM_ReadPixels4096)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
