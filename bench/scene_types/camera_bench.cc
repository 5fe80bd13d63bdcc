// A screen-to-world position conversion against the bare matrix-vector
// product it comes down to.
#include <benchmark/benchmark.h>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/camera/camera.h"

namespace quillora {
namespace {

// Each result, shifted by one in x, is the next iteration's input, so the conversions form a
// dependency chain: they can't overlap or be hoisted out of the loop as a constant. The time is
// therefore latency, not throughput.
void BM_CameraConvertPosition(benchmark::State& state) {
  Camera camera;
  camera.SetScreenDim({1080, 1920});
  camera.Scale(2.5f, {30, 40});
  glm::vec2 p(100, 200);
  for (auto _ : state) {
    p = camera.ConvertPosition(p, CoordType::ScreenPosition, CoordType::WorldPosition);
    benchmark::DoNotOptimize(p);
    p.x += 1.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CameraConvertPosition);

// Same camera setup, starting point and feedback through p as the conversion benchmark; keep them
// in step, or the two times stop being comparable. The matrix is fetched once before the loop, so
// fetching it costs the iterations nothing.
void BM_GlmMatrixTimesVector(benchmark::State& state) {
  Camera camera;
  camera.SetScreenDim({1080, 1920});
  camera.Scale(2.5f, {30, 40});
  const glm::mat4 m = camera.screen_to_world();
  glm::vec2 p(100, 200);
  for (auto _ : state) {
    p = glm::vec2(m * glm::vec4(p, 1.0f, 1.0f));
    benchmark::DoNotOptimize(p);
    p.x += 1.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlmMatrixTimesVector);

}  // namespace
}  // namespace quillora
