// A frame of the triple-buffered renderer over 10 000 elements, out of time
// (it draws the front and one step of the back), against the direct renderer
// drawing all of them; a 4096 x 4096 export against a bare read-back of that
// size. Runs on Mesa's surfaceless EGL with a clock that stands still.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/rendering/compositing/direct_renderer.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/compositing/triple_buffered_renderer.h"
#include "engine/rendering/export/image_exporter.h"
#include "engine/settings/flags.h"
#include "engine/rendering/gl_managers/testing/fake_frame_end_source.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

constexpr int kScreen = 512;

struct Scene {
  bool Create(int elements) {
    if (!gl.Create(kScreen, kScreen)) return false;
    auto platform = std::make_shared<testing::RecordingPlatform>();
    resources = std::make_shared<GLResourceManager>(platform,
                                                    std::make_shared<testing::FakeFrameEndSource>());
    graph = std::make_shared<SceneGraph>(std::make_shared<GLHost>(),
                                         std::make_shared<testing::ExactIndexFactory>());
    frames = std::make_shared<FrameState>(platform, std::make_shared<GLHost>());
    for (int i = 0; i < elements; ++i) {
      const float x = float(i % 100) * 5, y = float(i / 100) * 5;
      testing::AddQuad(graph.get(), "e" + std::to_string(i),
                       rect::FromCorners({x, y}, {x + 4, y + 4}));
    }
    camera.SetScreenDim({kScreen, kScreen});
    camera.SetWorldWindow(rect::FromCorners({0, 0}, {kScreen, kScreen}));
    return true;
  }
  SceneRendererDeps Deps() {
    auto engine = std::make_shared<GLHost>();
    return {frames, std::make_shared<input::InputDispatch>(std::make_shared<settings::Flags>(engine)),
            graph, clock, resources};
  }

  orv_testing::EglTestContext gl;
  std::shared_ptr<GLResourceManager> resources;
  std::shared_ptr<SceneGraph> graph;
  std::shared_ptr<FrameState> frames;
  std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
  Camera camera;
};

void BM_TripleBufferedFrame10k(benchmark::State& state) {
  Scene scene;
  if (!scene.Create(10000)) return state.SkipWithError(scene.gl.error().c_str());
  TripleBufferedRenderer renderer(scene.Deps());
  renderer.Resize({kScreen, kScreen});
  for (auto _ : state) {
    scene.frames->FrameStart(0);
    renderer.Update(Timer(scene.clock, -1.0), scene.camera, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kScreen, kScreen);
    renderer.Draw(scene.camera, 0);
    scene.frames->FrameEnd(scene.camera);
    if (renderer.front_valid() && renderer.cursor() == renderer.back_list().size()) {
      renderer.Invalidate();  // keep it busy: every frame has back work
    }
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TripleBufferedFrame10k)->Unit(benchmark::kMicrosecond);

void BM_DirectFrame10k(benchmark::State& state) {
  Scene scene;
  if (!scene.Create(10000)) return state.SkipWithError(scene.gl.error().c_str());
  DirectRenderer renderer(scene.Deps());
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kScreen, kScreen);
    renderer.Draw(scene.camera, 0);
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectFrame10k)->Unit(benchmark::kMicrosecond);

void BM_Export4096(benchmark::State& state) {
  Scene scene;
  if (!scene.Create(0)) return state.SkipWithError(scene.gl.error().c_str());
  for (auto _ : state) {
    ExportedImage image;
    ImageExporter::Render(4096, rect::FromCorners({0, 0}, {100, 100}), 0, scene.resources,
                          nullptr, scene.clock, *scene.graph, true, &image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * 4096LL * 4096 * 4);
}
BENCHMARK(BM_Export4096)->Unit(benchmark::kMillisecond);

void BM_ReadPixels4096(benchmark::State& state) {
  Scene scene;
  if (!scene.Create(0)) return state.SkipWithError(scene.gl.error().c_str());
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
