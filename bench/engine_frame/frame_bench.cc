// One engine frame on Mesa's surfaceless EGL with 0, 1k and 10k strokes in
// the scene, the camera moved every frame so that the whole scene is really
// redrawn, against one batched draw of the same quads and a bare clear of the
// same pbuffer; every frame is read back, so the GL work is finished inside
// the timing. Each scene is built once for every run and repetition.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "engine_scene.h"
#include "quad_floors.h"

namespace {

using namespace quillora;
using quillora::bench::EngineScene;
using quillora::bench::kSceneSize;

orv_testing::EglTestContext& Gl() { return quillora::bench::SceneGl(); }

// An engine on the pbuffer holding `strokes` small strokes, and the floors
// drawing the same quads.
struct Scene {
  explicit Scene(int strokes) : engine(strokes) {
    std::vector<rect> quads;
    for (int i = 0; i < strokes; ++i) quads.push_back(quillora::bench::SceneQuad(i));
    floors = std::make_unique<quillora::bench::QuadFloors>(
        engine.engine->root_controller().services().GetShared<GLResourceManager>(), quads,
        quillora::bench::kSceneColor);
    camera.SetScreenDim({kSceneSize, kSceneSize});
    camera.SetWorldWindow(rect::FromCorners({0, 0}, {kSceneSize, kSceneSize}));
  }

  void Frame() { engine.Frame(); }

  // Shifts the camera by a pixel one way or back: the front no longer
  // matches, so the frame redraws every stroke.
  void MoveCamera() {
    moved = !moved;
    const float d = moved ? 1.0f : 0.0f;
    proto::Command command;
    proto::Rect* window = command.mutable_camera_position();
    window->set_xlow(d);
    window->set_ylow(0);
    window->set_xhigh(kSceneSize + d);
    window->set_yhigh(kSceneSize);
    engine.engine->handleCommand(command);
  }

  EngineScene engine;
  std::unique_ptr<quillora::bench::QuadFloors> floors;
  Camera camera;  // the page, as the engine shows it
  bool moved = false;
};

Scene& SceneOf(int strokes) {
  static std::map<int, std::unique_ptr<Scene>>* scenes = new std::map<int, std::unique_ptr<Scene>>();
  std::unique_ptr<Scene>& scene = (*scenes)[strokes];
  if (scene == nullptr) scene = std::make_unique<Scene>(strokes);
  return *scene;
}

void BM_EngineFrame(benchmark::State& state) {
  Scene& scene = SceneOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.MoveCamera();
    scene.Frame();
    benchmark::DoNotOptimize(Gl().ReadPixels());
  }
}
BENCHMARK(BM_EngineFrame)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The page colour and the same quads in one batched draw.
void BM_BatchedDrawFloor(benchmark::State& state) {
  Scene& scene = SceneOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kSceneSize, kSceneSize);
    glClearColor(0.98f, 0.98f, 0.98f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    scene.floors->DrawBatched(scene.camera);
    benchmark::DoNotOptimize(Gl().ReadPixels());
  }
}
BENCHMARK(BM_BatchedDrawFloor)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ClearFrame(benchmark::State& state) {
  Gl();
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kSceneSize, kSceneSize);
    glClearColor(0.8f, 0.8f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    benchmark::DoNotOptimize(Gl().ReadPixels());
  }
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
