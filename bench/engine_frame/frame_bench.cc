// One engine frame on Mesa's surfaceless EGL with 0, 1k and 10k strokes in
// the scene, the camera moved every frame so that the whole scene is really
// redrawn, against one batched draw of the same quads and a bare clear of the
// same pbuffer; every frame is read back, so the GL work is finished inside
// the timing. Each scene is built once for every run and repetition.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/public/qengine.h"
#include "engine/public/testing/stroke_bundle.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/service/default_service_definitions.h"
#include "engine/util/dbg/testing/quiet_engine.h"
#include "gl/egl_test_context.h"
#include "quad_floors.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace {

using namespace quillora;

constexpr int kSize = 256;

class SequenceHost : public GLHost {
 public:
  void SequencePointReached(int32_t id) override { reached = id; }
  int32_t reached = -1;
};

orv_testing::EglTestContext& Gl() {
  static orv_testing::EglTestContext* gl = [] {
    quillora::testing::QuietEngine();
    auto* context = new orv_testing::EglTestContext();
    if (!context->Create(kSize, kSize)) {
      std::fprintf(stderr, "frame benchmark: %s\n", context->error().c_str());
      std::abort();
    }
    return context;
  }();
  return *gl;
}

// An engine on the pbuffer holding `strokes` small strokes, all in the scene.
struct Scene {
  explicit Scene(int strokes) {
    Gl();
    auto definitions = DefaultServiceDefinitions(RenderingStrategy::TripleBuffered);
    definitions->Add(std::make_unique<ExistingServiceDefinition<WallClockInterface>>(clock));
    proto::Viewport viewport;
    viewport.set_width_px(kSize);
    viewport.set_height_px(kSize);
    viewport.set_ppi(160);
    engine = std::make_unique<QEngine>(
        host, viewport, 1,
        std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>()),
        std::move(definitions));
    proto::Command command;
    proto::Rect* page = command.mutable_page_bounds();
    page->set_xhigh(kSize);
    page->set_yhigh(kSize);
    engine->handleCommand(command);
    std::vector<rect> quads;
    for (int i = 0; i < strokes; ++i) {
      const float x = static_cast<float>((i * 7) % (kSize - 8));
      const float y = static_cast<float>((i * 13) % (kSize - 8));
      char uuid[16];
      std::snprintf(uuid, sizeof(uuid), "%x", i + 1);
      quads.push_back(rect::FromPoints(x, y, x + 6, y + 6));
      proto::Command add;
      *add.mutable_add_element()->mutable_bundle() =
          quillora::testing::StrokeBundle(uuid, quads.back(), kColor);
      engine->handleCommand(add);
    }
    proto::Command sequence;
    sequence.mutable_sequence_point()->set_id(1);
    engine->handleCommand(sequence);
    for (int i = 0; i < 100000 && host->reached != 1; ++i) {
      Frame();
      if (host->reached != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 10; ++i) Frame();  // the renderer has caught up
    floors = std::make_unique<quillora::bench::QuadFloors>(
        engine->root_controller().services().GetShared<GLResourceManager>(), quads, kColor);
    camera.SetScreenDim({kSize, kSize});
    camera.SetWorldWindow(rect::FromCorners({0, 0}, {kSize, kSize}));
  }

  void Frame() {
    clock->now += 1.0 / 60;
    engine->draw(clock->now);
  }

  // Shifts the camera by a pixel one way or back: the front no longer
  // matches, so the frame redraws every stroke.
  void MoveCamera() {
    moved = !moved;
    const float d = moved ? 1.0f : 0.0f;
    proto::Command command;
    proto::Rect* window = command.mutable_camera_position();
    window->set_xlow(d);
    window->set_ylow(0);
    window->set_xhigh(kSize + d);
    window->set_yhigh(kSize);
    engine->handleCommand(command);
  }

  static constexpr glm::vec4 kColor{0, 0, 0.5f, 0.5f};

  std::shared_ptr<quillora::testing::FakeClock> clock =
      std::make_shared<quillora::testing::FakeClock>();
  std::shared_ptr<SequenceHost> host = std::make_shared<SequenceHost>();
  std::unique_ptr<QEngine> engine;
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
    glViewport(0, 0, kSize, kSize);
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
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.8f, 0.8f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    benchmark::DoNotOptimize(Gl().ReadPixels());
  }
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
