// The tool gestures a person repeats, each on a few strokes of a scene of
// range(0) strokes: a rectangle selection, a tap selection, a move of a
// selection through to the document's SetTransforms, one magic-eraser stroke
// through to the document's Remove, and one crop of the page. The touched
// strokes and the camera's window are the same at every size; the other
// strokes are scattered at a fixed density over a page that grows with their
// number, all reaching the document as they would in the engine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/util/animation/animation_controller.h"
#include "engine/camera_controller/camera_controller.h"
#include "engine/input/input_dispatch.h"
#include "engine/public/testing/stroke_bundle.h"
#include "engine/realtime/edit/crop_tool.h"
#include "engine/realtime/edit/edit_tool.h"
#include "engine/realtime/magic_eraser/magic_eraser.h"
#include "engine/rendering/compositing/scene_graph_renderer.h"
#include "engine/rendering/compositing/testing/fake_clock.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/rendering/gl_managers/testing/fake_frame_end_source.h"
#include "engine/scene/frame_state/frame_state.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/scene/graph/testing/scene_fixture.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/page/page_properties_notifier.h"
#include "engine/settings/flags.h"
#include "engine/util/dbg/testing/quiet_engine.h"
#include "geo/render/kavri/base/stringprintf.h"
#include "gl/egl_test_context.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace quillora {
namespace {

// Every repetition builds its scene again (seconds at 50,000 strokes), so
// these repeat fewer times than the run's default.
constexpr int kRepetitions = 3;
constexpr int kScreen = 256;
// One stroke per this many square world units, outside the touched corner.
constexpr float kAreaPerStroke = 1000.0f;
// No scattered stroke reaches into this corner; the touched strokes lie in it.
const rect kTouchedCorner = rect::FromCorners({0, 0}, {60, 60});
// Four 10 x 10 strokes, the bottom two on the eraser's path.
const rect kTouched[] = {
    rect::FromCorners({15, 15}, {25, 25}), rect::FromCorners({35, 15}, {45, 25}),
    rect::FromCorners({15, 35}, {25, 45}), rect::FromCorners({35, 35}, {45, 45})};

std::string Uuid(int i) { return StringPrintf("0a1b2c3d-0000-4000-8000-%012x", i); }

// A scene of n strokes with its document, GL resources, input and frames.
class ToolsWorld {
 public:
  bool Create(benchmark::State& state, int n, bool with_document = true) {
    if (!gl_.Create(kScreen, kScreen)) {
      state.SkipWithError(gl_.error().c_str());
      return false;
    }
    testing::QuietEngine();
    host = std::make_shared<GLHost>();
    resources = std::make_shared<GLResourceManager>(
        host, std::make_shared<testing::FakeFrameEndSource>());
    camera.SetScreenDim({kScreen, kScreen});
    camera.SetWorldWindow(rect::FromCorners({0, 0}, {kScreen, kScreen}));
    camera.set_ppi(16);
    flags = std::make_shared<settings::Flags>(host);
    dispatch = std::make_shared<input::InputDispatch>(flags);
    frame_state = std::make_shared<FrameState>(host, host);
    animations = std::make_shared<AnimationController>(frame_state);

    const proto::ElementBundle stroke =
        testing::StrokeBundle("", rect::FromPoints(0, 0, 6, 6), glm::vec4(0, 0, 0.5f, 0.5f));
    proto::Snapshot snapshot;
    if (with_document) {
      for (int i = 0; i < n; ++i) {
        proto::ElementBundle* bundle = snapshot.add_element();
        *bundle = stroke;
        bundle->set_uuid(Uuid(i));
      }
      document = SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(),
                                                        snapshot);
      if (document == nullptr || document->GetElementCount() != n) {
        state.SkipWithError("the document refused the snapshot");
        return false;
      }
    }
    graph = std::make_shared<SceneGraph>(document, std::make_shared<testing::ExactIndexFactory>());
    // The strokes come from the document: the host adds them silently.
    const float side = std::sqrt(n * kAreaPerStroke);
    std::mt19937 random(4);
    std::uniform_real_distribution<float> at(0.0f, side);
    const int touched = sizeof(kTouched) / sizeof(kTouched[0]);
    for (int i = 0; i < n - touched; ++i) {
      // The touched strokes lie in the middle of the z-order, apart.
      const int k = (i * touched) / (n - touched);
      if (i == ((k * 2 + 1) * (n - touched)) / (2 * touched) && k < touched) {
        touched_ids.push_back(testing::AddQuad(graph.get(), Uuid(n - touched + k), kTouched[k],
                                               kInvalidElementId, SourceDetails::FromHost(0)));
      }
      rect r;
      do {
        r = rect::CreateAtPoint({at(random), at(random)}, 6, 6);
      } while (r.Intersects(kTouchedCorner.Inset({-2, -2})));
      testing::AddQuad(graph.get(), Uuid(i), r, kInvalidElementId, SourceDetails::FromHost(0));
    }
    if (static_cast<int>(touched_ids.size()) != touched) {
      state.SkipWithError("touched strokes not placed");
      return false;
    }
    scene_renderer = CreateSceneGraphRenderer(RenderingStrategy::Direct,
                                              {frame_state, dispatch, graph, clock, resources});
    return true;
  }
  ~ToolsWorld() {
    scene_renderer.reset();
    graph.reset();
    testing::ForgetLogs();
  }

  // One sample at world point p, dt seconds after the previous one.
  void Send(uint32_t flags_set, glm::vec2 p, double dt) {
    input::InputData d;
    d.type = input::kTouchInputType;
    d.id = 1;
    d.flags = flags_set;
    d.worldPos = p;
    d.screenPos = camera.ConvertPosition(p, CoordType::WorldPosition, CoordType::ScreenPosition);
    d.cmPos = d.screenPos * (2.54f / camera.ppi());
    d.pressure = 0.5f;
    time += dt;
    d.time = time;
    dispatch->Dispatch(camera, d);
  }
  // A slow one-finger drag in four moves.
  void Drag(glm::vec2 from, glm::vec2 to) {
    Send(input::TDown | input::InContact, from, 0.02);
    for (int i = 1; i <= 4; ++i) Send(input::InContact, from + (to - from) * (i / 4.0f), 0.1);
    Send(input::TUp, to, 0.02);
  }
  void Tap(glm::vec2 at) {
    Send(input::TDown | input::InContact, at, 0.02);
    Send(input::TUp, at, 0.02);
  }
  void Frame() {
    time += 1.0 / 60;
    frame_state->FrameStart(time);
    animations->Update();
    frame_state->FrameEnd(camera);
  }

  std::shared_ptr<GLHost> host;
  std::shared_ptr<GLResourceManager> resources;
  std::shared_ptr<settings::Flags> flags;
  std::shared_ptr<input::InputDispatch> dispatch;
  std::shared_ptr<FrameState> frame_state;
  std::shared_ptr<AnimationController> animations;
  std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
  std::shared_ptr<SingleUserDocument> document;
  std::shared_ptr<SceneGraph> graph;
  std::shared_ptr<SceneGraphRenderer> scene_renderer;
  std::vector<ElementId> touched_ids;
  Camera camera;
  double time = 1.0;

 private:
  orv_testing::EglTestContext gl_;
};

std::unique_ptr<tools::EditTool> MakeEditTool(ToolsWorld& world) {
  auto tool = std::make_unique<tools::EditTool>(world.dispatch, world.graph, world.flags,
                                                world.resources, world.host, world.frame_state,
                                                world.scene_renderer, world.clock);
  tool->Enable(true);
  // The first selection compiles the renderers' programs.
  world.Drag({5, 5}, {55, 55});
  world.Tap({20, 20});
  return tool;
}

// A rectangle dragged over the four touched strokes selects them; a tap on
// the selection (not timed) lets it go again.
void BM_RectSelect(benchmark::State& state) {
  ToolsWorld world;
  if (!world.Create(state, static_cast<int>(state.range(0)))) return;
  auto tool = MakeEditTool(world);
  for (auto _ : state) {
    world.Drag({5, 5}, {55, 55});
    state.PauseTiming();
    if (tool->manipulation().elements() != world.touched_ids) {
      state.SkipWithError("the selection is not the four touched strokes");
      break;
    }
    world.Tap({20, 20});
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RectSelect)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// A tap on one of the touched strokes selects it alone.
void BM_TapSelect(benchmark::State& state) {
  ToolsWorld world;
  if (!world.Create(state, static_cast<int>(state.range(0)))) return;
  auto tool = MakeEditTool(world);
  for (auto _ : state) {
    world.Tap({40, 40});
    state.PauseTiming();
    if (tool->manipulation().elements() != std::vector<ElementId>{world.touched_ids[3]}) {
      state.SkipWithError("the tap did not select the touched stroke");
      break;
    }
    world.Tap({40, 40});
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TapSelect)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// The four selected strokes dragged by 10 units and back on alternate
// calls: the gesture, the commit into the scene, the document's
// SetTransforms and the reselection. Without the document, the same in the
// scene alone.
void MoveSelection(benchmark::State& state, bool with_document) {
  ToolsWorld world;
  if (!world.Create(state, static_cast<int>(state.range(0)), with_document)) return;
  auto tool = MakeEditTool(world);
  world.Drag({5, 5}, {55, 55});
  if (tool->manipulation().elements() != world.touched_ids) {
    state.SkipWithError("the selection is not the four touched strokes");
    return;
  }
  float dx = 10;
  for (auto _ : state) {
    world.Drag({30, 30}, {30 + dx, 30});
    dx = -dx;
  }
  if (tool->manipulation().elements() != world.touched_ids) {
    state.SkipWithError("the move lost the selection");
  }
}
void BM_MoveSelection(benchmark::State& state) { MoveSelection(state, true); }
BENCHMARK(BM_MoveSelection)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
void BM_MoveSelectionSceneOnly(benchmark::State& state) { MoveSelection(state, false); }
BENCHMARK(BM_MoveSelectionSceneOnly)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// Adds a stroke over r on top, as the element adder of the engine would, so
// that the document holds it too.
ElementId AddReported(ToolsWorld& world, const std::string& uuid, const rect& r) {
  ElementId id;
  if (!world.graph->GetNextPolyId(uuid, &id)) return kInvalidElementId;
  const SourceDetails source = SourceDetails::FromEngine();
  auto serialized = std::make_unique<SerializedElement>(
      uuid, id, source, world.graph->element_notifier().CallbackFlagsFor(source));
  serialized->bundle = std::make_unique<proto::ElementBundle>(
      testing::StrokeBundle(uuid, rect::FromPoints(0, 0, 10, 10), glm::vec4(0, 0, 0.5f, 0.5f)));
  world.graph->AddStroke(testing::LineOf(id, testing::QuadMesh(r)), std::move(serialized),
                         kInvalidElementId);
  return id;
}

// One eraser stroke across the bottom two touched strokes removes them from
// the scene and the document; two new strokes (not timed) take their place.
// Without the document, the same in the scene alone.
void MagicEraserStroke(benchmark::State& state, bool with_document) {
  ToolsWorld world;
  const int n = static_cast<int>(state.range(0));
  if (!world.Create(state, n, with_document)) return;
  MagicEraser eraser(world.dispatch, world.graph, false);
  int next = n;
  for (auto _ : state) {
    world.Drag({5, 20}, {55, 20});
    state.PauseTiming();
    if (world.graph->HasElement(world.touched_ids[0], false) ||
        world.graph->HasElement(world.touched_ids[1], false) ||
        !world.graph->HasElement(world.touched_ids[2], false) ||
        (with_document && next == n && world.document->GetElementCount() != n - 2)) {
      state.SkipWithError("the eraser did not remove exactly the two strokes on its path");
      break;
    }
    world.touched_ids[0] = AddReported(world, Uuid(next++), kTouched[0]);
    world.touched_ids[1] = AddReported(world, Uuid(next++), kTouched[1]);
    state.ResumeTiming();
  }
}
void BM_MagicEraserStroke(benchmark::State& state) { MagicEraserStroke(state, true); }
BENCHMARK(BM_MagicEraserStroke)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
void BM_MagicEraserStrokeSceneOnly(benchmark::State& state) { MagicEraserStroke(state, false); }
BENCHMARK(BM_MagicEraserStrokeSceneOnly)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// The page's right edge dragged by 10 units and back on alternate calls,
// then committed: the new page bounds reach the document.
void BM_CropPage(benchmark::State& state) {
  ToolsWorld world;
  const int n = static_cast<int>(state.range(0));
  if (!world.Create(state, n)) return;
  auto view = std::make_shared<Camera>();
  view->CopyFrom(world.camera);
  auto page = std::make_shared<PageBounds>(std::make_shared<PagePropertiesNotifier>(world.document));
  const rect bounds = rect::FromCorners({40, 40}, {216, 216});
  page->SetBounds(bounds, SourceDetails::FromEngine());
  auto controller = std::make_shared<DefaultCameraController>(view, page, world.frame_state,
                                                              world.dispatch, world.animations);
  tools::CropTool crop(world.dispatch, controller, view, page, world.resources, world.animations);
  crop.Enable(true);
  // Let the camera settle on the page.
  for (int i = 0; i < 60; ++i) world.Frame();
  world.camera.CopyFrom(*view);
  // Inwards first: the page is the whole croppable area.
  float dx = -10;
  for (auto _ : state) {
    const float right = page->bounds().Right();
    world.Drag({right, 128}, {right + dx, 128});
    crop.Commit();
    state.PauseTiming();
    if (page->bounds().Right() != right + dx) {
      state.SkipWithError("the drag did not move the page's right edge");
      break;
    }
    state.ResumeTiming();
    dx = -dx;
  }
  if (world.document->GetPageProperties().bounds().xhigh() != page->bounds().Right()) {
    state.SkipWithError("the crop did not reach the document");
  }
}
BENCHMARK(BM_CropPage)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

}  // namespace
}  // namespace quillora
