/*
 * Times building the meshes of one pyramid level and, separately, the bare projection calls such a
 * build needs. Both share one pyramid and one distance function. The second takes its call count
 * from an untimed build, so the gap between the two times is the cost of the rest of the mesh
 * work.
 */
#include <vector>

#include "benchmark/benchmark.h"
#include "render/photo/pano/mesh.h"
#include "render/photo/pano/projection.h"
#include "render/photo/pano/tile_pyramid.h"

namespace vzd_photo {
namespace pano {
namespace {

// The image is 13312 / 512 = 26 tiles wide and 6656 / 512 = 13 high, and 26 × 13 is the literal
// 338 reported below, which must change with these sizes.
const TilePyramid kPyramid = TilePyramid::Make(13312, 6656, 512, 512);

double Distance(double u, double v) { return 5 + u + v; }

// The 338 meshes of level 5 at resolution 64.
void BM_GenerateLevelFive(benchmark::State& state) {
  const SphericalProjection projection;
  size_t vertices = 0;
  for (auto _ : state) {
    auto meshes = GenerateLevel(5, kPyramid, projection, 64, &Distance);
    vertices = 0;
    for (const auto& m : meshes) vertices += m->vertex_count();
    benchmark::DoNotOptimize(meshes.data());
  }
  state.counters["meshes"] = 338;
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_GenerateLevelFive)->Unit(benchmark::kMillisecond);

// As many ToDirection calls as the generation makes (one per vertex).
void BM_ToDirectionPerVertex(benchmark::State& state) {
  const SphericalProjection projection;
  size_t vertices = 0;
  for (const auto& m : GenerateLevel(5, kPyramid, projection, 64, &Distance)) vertices += m->vertex_count();
  for (auto _ : state) {
    math::Vector3 sum;
    for (size_t i = 0; i < vertices; ++i) {
      const double u = static_cast<double>(i % 4096) / 4096, v = static_cast<double>(i % 977) / 977;
      sum = math::Add(sum, projection.ToDirection(u, v, Distance(u, v)));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["calls"] = static_cast<double>(vertices);
}
BENCHMARK(BM_ToDirectionPerVertex)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pano
}  // namespace vzd_photo
