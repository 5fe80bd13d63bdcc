// One frame's animation update with 1000 element colour animations running,
// against a plain loop doing the same curve evaluations, interpolations and
// setter calls on the same scene.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/util/animation/element_animations.h"
#include "engine/util/animation/testing/fake_animation_scene.h"

namespace {

using namespace quillora;

// Two benchmarks advance the same 1000 fake elements by one 60 Hz step per iteration, so their
// times per item compare directly. The controller side starts one animation per element by
// command, then each iteration moves the shared frame state on and calls Update. The plain side
// keeps the start colours in a vector indexed like the ids and does the arithmetic itself.
constexpr int kElements = 1000;
// Long enough that no animation ends while the benchmark runs.
constexpr double kDuration = 1e9;

struct Scene {
  Scene() {
    scene->record_sets = false;
    for (int i = 0; i < kElements; ++i) {
      // Element i is named "uuid-" plus i, the string that ColorCommand is given later; if the two
      // differed, the commands would name elements the scene does not hold.
      ids.push_back(scene->Add("uuid-" + std::to_string(i), glm::vec4(1.0f), glm::mat4(1.0f)));
    }
  }
  std::shared_ptr<testing::FakeAnimationScene> scene =
      std::make_shared<testing::FakeAnimationScene>();
  std::vector<ElementId> ids;
};

proto::ElementAnimation ColorCommand(const std::string& uuid) {
  proto::ElementAnimation m;
  m.set_uuid(uuid);
  m.mutable_color_animation()->set_duration(kDuration);
  m.mutable_color_animation()->set_rgba(0x336699ffu);
  return m;
}

void BM_AnimationControllerUpdate(benchmark::State& state) {
  Scene s;
  auto host = std::make_shared<GLHost>();
  auto frames = std::make_shared<FrameState>(host, host);
  auto animations = std::make_shared<AnimationController>(frames);
  auto elements = std::make_shared<ElementAnimationController>(animations);
  for (int i = 0; i < kElements; ++i) {
    RunElementAnimation(ColorCommand("uuid-" + std::to_string(i)), s.scene, elements);
  }
  double time = 1.0;
  // Runs before the timed loop, so one-off start work stays out of the measurement. The plain loop
  // also counts from 1.0.
  frames->FrameStart(time);
  animations->Update();  // the first steps fix the start values
  for (auto _ : state) {
    time += 1.0 / 60;
    frames->FrameStart(time);
    animations->Update();
  }
  // Had animations ended, iterations would have done less work than the item count claims, so the
  // run is reported as an error.
  if (animations->RunningCount() != static_cast<size_t>(kElements)) state.SkipWithError("ended");
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_AnimationControllerUpdate);

void BM_PlainInterpolationLoop(benchmark::State& state) {
  Scene s;
  const SmoothStepAnimationCurve curve;
  const Interpolator<glm::vec4> interpolator;
  // The colour ColorCommand packs as 0x336699ff: 0x33 / 255 = 0.2, 0x66 / 255 = 0.4, 0x99 / 255 =
  // 0.6, alpha 1.
  const glm::vec4 target(0.2f, 0.4f, 0.6f, 1.0f);
  std::vector<glm::vec4> start;
  for (ElementId id : s.ids) start.push_back(s.scene->EffectiveColor(id));
  ElementAnimationScene* scene = s.scene.get();
  const double start_time = 1.0;
  double time = start_time;
  for (auto _ : state) {
    time += 1.0 / 60;
    for (int i = 0; i < kElements; ++i) {
      const ElementId id = s.ids[i];
      // The difference and quotient are taken in double and only the result is narrowed. After 60
      // iterations time is about 2.0 and f about 1e-9, so colours barely move while the full
      // computation still runs.
      const float f = static_cast<float>((time - start_time) / kDuration);
      const glm::vec4 value = interpolator.Interpolate(start[i], target, curve.Evaluate(f));
      if (scene->HasElement(id, false))
        scene->SetColor(id, value, SourceDetails::FromEngineInternal());
    }
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_PlainInterpolationLoop);

}  // namespace
