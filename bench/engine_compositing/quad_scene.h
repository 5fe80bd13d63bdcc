// What the compositing benchmarks draw with: one surfaceless GL context for
// the process and a scene graph of small quads with the renderer's services
// around it. Each benchmark fills the graph with its own quads.
#ifndef BENCH_ENGINE_COMPOSITING_QUAD_SCENE_H_
#define BENCH_ENGINE_COMPOSITING_QUAD_SCENE_H_

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/camera/camera.h"
#include "engine/public/listeners.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/compositing/triple_buffered_renderer.h"
#include "engine/rendering/gl_managers/testing/fake_frame_end_source.h"
#include "engine/scene/frame_state/testing/recording_platform.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/settings/flags.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace bench {

constexpr int kQuadScreen = 512;

// Made current on first use and kept for the process; `who` names the
// benchmark in the message of a context that cannot be made.
inline orv_testing::EglTestContext& QuadSceneGl(const char* who) {
  static orv_testing::EglTestContext* gl = [who] {
    auto* context = new orv_testing::EglTestContext();
    if (!context->Create(kQuadScreen, kQuadScreen)) {
      std::fprintf(stderr, "%s: %s\n", who, context->error().c_str());
      std::abort();
    }
    return context;
  }();
  return *gl;
}

struct QuadScene {
  explicit QuadScene(const char* who) {
    QuadSceneGl(who);
    auto platform = std::make_shared<testing::RecordingPlatform>();
    resources = std::make_shared<GLResourceManager>(platform,
                                                    std::make_shared<testing::FakeFrameEndSource>());
    frames = std::make_shared<FrameState>(platform, std::make_shared<GLHost>());
    camera.SetScreenDim({kQuadScreen, kQuadScreen});
    camera.SetWorldWindow(rect::FromCorners({0, 0}, {kQuadScreen, kQuadScreen}));
  }
  // The graph is made by the benchmark, so that it can measure what the
  // graph alone takes.
  void MakeGraph() {
    graph = std::make_shared<SceneGraph>(std::make_shared<GLHost>(),
                                         std::make_shared<testing::ExactIndexFactory>());
  }
  SceneRendererDeps Deps() {
    auto engine = std::make_shared<GLHost>();
    return {frames, std::make_shared<input::InputDispatch>(std::make_shared<settings::Flags>(engine)),
            graph, clock, resources};
  }

  std::shared_ptr<GLResourceManager> resources;
  std::shared_ptr<SceneGraph> graph;
  std::shared_ptr<FrameState> frames;
  std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
  Camera camera;
};

}  // namespace bench
}  // namespace quillora

#endif  // BENCH_ENGINE_COMPOSITING_QUAD_SCENE_H_
