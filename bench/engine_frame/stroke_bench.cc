// What a person drawing pays per stroke, in scenes of 1k, 10k and 50k
// strokes: one whole stroke through the line tool until it lands in the
// scene and the host and the document have heard of it, and the frame drawn
// after one new stroke entered the scene. Both should cost the same at every
// size: the ratio rows compare /50000 with /1000.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "engine/processing/element_converters/bundle_proto_converter.h"
#include "engine/root/update_loop.h"
#include "engine/util/globals/constants.h"
#include "engine_scene.h"

namespace {

using namespace quillora;
using quillora::bench::EngineScene;

// Built once per size for all runs and repetitions; every iteration adds
// one stroke on top.
EngineScene& SceneOf(int strokes) {
  static auto* scenes = new std::map<int, std::unique_ptr<EngineScene>>();
  std::unique_ptr<EngineScene>& scene = (*scenes)[strokes];
  if (scene == nullptr) scene = std::make_unique<EngineScene>(strokes);
  return *scene;
}

void SelectLineTool(QEngine* engine) {
  proto::Command command;
  proto::ToolParams* params = command.mutable_tool_params();
  params->set_tool(proto::Line);
  params->set_brush_type(proto::ROUND_BRUSH);
  params->set_rgba(0x000000FFu);
  params->mutable_line_size()->set_size(3);
  engine->handleCommand(command);
}

// One stroke of 32 finger samples at 120 Hz across the page (the host's y
// grows downwards), then frames' updates, without the screen drawn, until
// the host has been told of it and the renderer holds it in its back
// buffer. Real time: the worker's conversion lies on the way.
void RunLineToolStroke(benchmark::State& state, bool answer_emptiness_at_once) {
  EngineScene& scene = SceneOf(static_cast<int>(state.range(0)));
  scene.storage->answer_at_once = answer_emptiness_at_once;
  SelectLineTool(scene.engine.get());
  UpdateLoop* update = scene.engine->root_controller().services().Get<UpdateLoop>();
  double time = scene.clock->now;
  int row = 0;
  for (auto _ : state) {
    const float y = 40.0f + static_cast<float>(row++ % 170);
    for (int i = 0; i < 32; ++i) {
      const uint32_t flags = i == 0 ? input::TDown | input::InContact
                                    : (i == 31 ? input::TUp : input::InContact);
      time += 1.0 / 120;
      scene.engine->dispatchInput(input::kTouchInputType, 1, flags, time,
                                  30.0f + 6.0f * static_cast<float>(i), y, 0, 1, 0, 0);
    }
    const int added = scene.host->added;
    while (scene.host->added == added || !scene.graph->Drawables().empty() ||
           !scene.renderer->new_elements().empty()) {
      scene.clock->now = time;
      update->Update(60, time);
      std::this_thread::yield();  // the worker converts the stroke meanwhile
    }
  }
  scene.clock->now = time;
  scene.storage->answer_at_once = false;
  state.counters["scene"] = static_cast<double>(scene.graph->element_index().GetOrderedIds().size());
}

void BM_LineToolStroke(benchmark::State& state) { RunLineToolStroke(state, false); }
BENCHMARK(BM_LineToolStroke)
    ->Arg(1000)->Arg(10000)->Arg(50000)
    ->Iterations(20)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same stroke with a storage that answers emptiness at once: the share
// of the document's emptiness check in the stroke.
void BM_LineToolStrokeNoEmptinessCheck(benchmark::State& state) {
  RunLineToolStroke(state, true);
}
BENCHMARK(BM_LineToolStrokeNoEmptinessCheck)
    ->Arg(1000)->Arg(10000)->Arg(50000)
    ->Iterations(20)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One host stroke enters the scene (its conversion, the worker's part, is
// done untimed) and the next frame shows it: the update folds it into the
// renderer's back and front buffers, the screen gets the front, and the
// pixels are read back so the GL work is finished inside the timing.
void BM_FrameAfterStroke(benchmark::State& state) {
  EngineScene& scene = SceneOf(static_cast<int>(state.range(0)));
  scene.Settle();
  int next = 1 << 24;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string uuid = quillora::bench::SceneUuid(next);
    ElementId id;
    scene.graph->GetNextPolyId(uuid, &id);
    const SourceDetails source = SourceDetails::FromHost(0);
    auto serialized = std::make_unique<SerializedElement>(
        uuid, id, source, scene.graph->element_notifier().CallbackFlagsFor(source));
    auto line = BundleProtoConverter(quillora::testing::StrokeBundle(
                                         uuid, quillora::bench::SceneQuad(next++),
                                         quillora::bench::kSceneColor))
                    .CreateProcessedElement(id);
    state.ResumeTiming();
    scene.graph->AddStroke(std::move(line), std::move(serialized), kInvalidElementId);
    scene.Frame();
    benchmark::DoNotOptimize(quillora::bench::SceneGl().ReadPixels());
  }
  if (!scene.Idle()) state.SkipWithError("the frame did not fold the stroke in");
  state.counters["scene"] = static_cast<double>(scene.graph->element_index().GetOrderedIds().size());
}
BENCHMARK(BM_FrameAfterStroke)
    ->Arg(1000)->Arg(10000)->Arg(50000)
    ->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
