// What a person drawing pays per stroke, in scenes of 1k, 10k and 50k
// strokes: one whole stroke through the line tool until it lands in the
// scene and the host and the document have heard of it, and the frame drawn
// after one new stroke entered the scene. Both should cost the same at every
// size: the ratio rows compare /50000 with /1000.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/processing/element_converters/bundle_proto_converter.h"
#include "engine/processing/runner/task_runner.h"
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

// Tells the GL thread when the worker reaches it: every task pushed before
// it has executed by then.
class WorkerMark : public Task {
 public:
  void Execute() override {
    std::lock_guard<std::mutex> lock(mutex_);
    reached_ = true;
    reached_signal_.notify_all();
  }
  void OnPostExecute() override {}
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    reached_signal_.wait(lock, [this] { return reached_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable reached_signal_;
  bool reached_ = false;
};

// One stroke of 32 finger samples at 120 Hz across the page (the host's y
// grows downwards); the GL thread then waits for the worker to convert it
// and runs frames' updates, without the screen drawn, until the host has
// been told of the stroke and the renderer holds it in its back buffer. The
// time is the real time, with the worker's conversion on the way; the CPU
// time is the GL thread's.
void RunLineToolStroke(benchmark::State& state, bool answer_emptiness_at_once) {
  EngineScene& scene = SceneOf(static_cast<int>(state.range(0)));
  scene.storage->answer_at_once = answer_emptiness_at_once;
  SelectLineTool(scene.engine.get());
  const Services& services = scene.engine->root_controller().services();
  UpdateLoop* update = services.Get<UpdateLoop>();
  ITaskRunner* tasks = services.Get<ITaskRunner>();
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
    auto mark = std::make_shared<WorkerMark>();
    tasks->PushTask(mark);
    mark->Wait();
    while (scene.host->added == added || !scene.graph->Drawables().empty() ||
           !scene.renderer->new_elements().empty()) {
      scene.clock->now = time;
      update->Update(60, time);
    }
  }
  scene.clock->now = time;
  scene.storage->answer_at_once = false;
  state.counters["scene"] = static_cast<double>(scene.graph->element_index().GetOrderedIds().size());
}

// The same stroke with a storage that answers emptiness at once: without
// the share of the document's emptiness check.
void BM_LineToolStrokeNoEmptinessCheck(benchmark::State& state) {
  RunLineToolStroke(state, true);
}

void BM_LineToolStroke(benchmark::State& state) { RunLineToolStroke(state, false); }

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

// Size by size, so that a size is measured with no larger scene in the
// process; the stroke with the document's emptiness check, whose copies of
// every stored bundle leave the heap fragmented, comes last.
const bool registered = [] {
  for (const int strokes : {1000, 10000, 50000}) {
    benchmark::RegisterBenchmark("BM_LineToolStrokeNoEmptinessCheck",
                                 BM_LineToolStrokeNoEmptinessCheck)
        ->Arg(strokes)->Iterations(20)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FrameAfterStroke", BM_FrameAfterStroke)
        ->Arg(strokes)->Iterations(20)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_LineToolStroke", BM_LineToolStroke)
        ->Arg(strokes)->Iterations(20)->UseRealTime()->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
