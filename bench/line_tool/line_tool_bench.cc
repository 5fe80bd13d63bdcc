/*
 * Times one pen move through LineTool on a stroke whose mesh is already large, and, as a lower
 * bound, the tessellation alone of a short prebuilt line. Rig wires the tool to a test GL context,
 * a camera and a recording sink, and owns the pen that feeds it. Prefill must run before samples
 * are timed, since it starts the stroke that later moves extend.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/public/listeners.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/page/page_properties_notifier.h"
#include "engine/public/listeners.h"
#include "engine/realtime/line_tool.h"
#include "engine/realtime/testing/recording_line_sink.h"
#include "engine/rendering/gl_managers/testing/fake_frame_end_source.h"
#include "gl/egl_test_context.h"
#include "orvane/log_capture.h"

namespace quillora {
namespace {

// A pen circling a 1000 x 1000 pixel screen at 240 Hz.
class PenStroke {
 public:
  // Each call advances 0.05 radians, about 15 pixels along the circle, and 1/240 s. Neither
  // counter is ever reset, so time keeps rising from one stroke to the next.
  input::InputData Next(uint32_t flags) {
    const float a = static_cast<float>(n_++) * 0.05f;
    input::InputData d;
    d.type = 3;
    d.id = 1;
    d.flags = flags;
    d.worldPos = d.screenPos = glm::vec2(500) + 300.0f * glm::vec2(std::cos(a), std::sin(a));
    d.pressure = 0.5f;
    time_ += 1.0 / 240;
    d.time = time_;
    return d;
  }

 private:
  int n_ = 0;
  double time_ = 1.0;
};

struct Rig {
  Rig() {
    orvane_platform::SetLogEcho(false);
    gl.Create(64, 64);
    platform = std::make_shared<GLHost>();
    resources = std::make_shared<GLResourceManager>(
        platform, std::make_shared<quillora::testing::FakeFrameEndSource>());
    camera.SetScreenDim({1000, 1000});
    // Window and screen have the same size, so one world unit is one pixel; the pen relies on this
    // when it gives both positions the same value.
    camera.SetWorldWindow(rect::FromCorners({0, 0}, {1000, 1000}));
    auto page = std::make_shared<PageBounds>(
        std::make_shared<PagePropertiesNotifier>(std::make_shared<GLHost>()));
    tool = std::make_unique<LineTool>(dispatch, resources, std::make_shared<RecordingLineSink>(),
                                      std::make_shared<input::PhysicsInputModeler>(),
                                      std::make_shared<LineModifierFactory>(page), page);
    BrushParams brush;
    brush.size = 12;
    tool->SetBrushParams(brush);
  }
  // A new stroke grown until its meshes hold `indices` indices.
  void Prefill(size_t indices) {
    tool->ResetLine();
    input::InputData down = pen.Next(input::TDown | input::InContact | input::Primary);
    tool->OnInput(down, camera);
    // Ends only once moves have added enough indices, and may overshoot the target slightly.
    while (tool->IndexCount() < indices) {
      input::InputData move = pen.Next(input::InContact | input::Primary);
      tool->OnInput(move, camera);
    }
  }
  // Declared first so that it is destroyed last, after the tool and the resources that use GL.
  orv_testing::EglTestContext gl;
  std::shared_ptr<GLHost> platform;
  std::shared_ptr<GLResourceManager> resources;
  std::shared_ptr<input::InputDispatch> dispatch = std::make_shared<input::InputDispatch>(nullptr);
  Camera camera;
  std::unique_ptr<LineTool> tool;
  PenStroke pen;
};

// One pen sample: the tool's input handling plus the live mesh it draws,
// with a stroke of about 25000 committed indices (the limit is 27000).
void BM_LineToolSample(benchmark::State& state) {
  Rig rig;
  rig.Prefill(25000);
  for (auto _ : state) {
    input::InputData move = rig.pen.Next(input::InContact | input::Primary);
    rig.tool->OnInput(move, rig.camera);
    benchmark::DoNotOptimize(rig.tool->builder().GetMesh().idx.data());
    // Refills untimed before the limit is reached, so timed samples meet a mesh of roughly 25000
    // to 26500 indices.
    if (rig.tool->IndexCount() > 26500) {
      state.PauseTiming();
      rig.Prefill(25000);
      state.ResumeTiming();
    }
  }
  // Inverted rate: measured time divided by iterations/240. With 1000 samples in 0.05 s it gives
  // 0.05 / 4.167 = 0.012, or 1.2% of the period.
  state.counters["of_240Hz_period"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * (1.0 / 240), benchmark::Counter::kIsRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_LineToolSample)->Unit(benchmark::kMicrosecond);

// The bare tessellation of one 40-point segment, the least a sample can cost.
void BM_TessellateOneSegment(benchmark::State& state) {
  FatLine line(20, TipType::Round, 6, 6);
  line.set_min_distance(2.5f);
  // Points lie about 15 units apart, well over the minimum distance of 2.5, on the pen's own
  // circle. Extruding stays outside the timed loop.
  for (int i = 0; i < 40; ++i) {
    const float a = i * 0.05f;
    line.Extrude(vertex(glm::vec2(500) + 300.0f * glm::vec2(std::cos(a), std::sin(a))), i, false,
                 true);
  }
  line.BuildEndCap();
  Tesselator tesselator;
  for (auto _ : state) {
    tesselator.Clear();
    tesselator.Tessellate(line, true);
    benchmark::DoNotOptimize(tesselator.mesh().idx.data());
  }
}
BENCHMARK(BM_TessellateOneSegment)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillora

BENCHMARK_MAIN();
