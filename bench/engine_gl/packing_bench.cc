/*
 * Measures how many vertices per second can be packed into each of four formats and unpacked
 * again, beside a plain copy of the same vertices. The three benchmarks share one synthetic
 * stroke; it and the packing transform fitted to its bounds are made before the timed loop. Each
 * counts vertices as items, so the rates compare directly.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/mesh/packed_vert_list.h"

namespace quillora {
namespace {

// A sine wave in one colour: for n = 10000, x runs from 0 to about 3699.6 and y stays within 60 to
// 140.
std::vector<vertex> Stroke(int n) {
  std::vector<vertex> verts(n);
  for (int i = 0; i < n; ++i) {
    verts[i].position = {i * 0.37f, 100 + 40 * std::sin(i * 0.01f)};
    verts[i].color = {0.2f, 0.4f, 0.6f, 1.0f};
  }
  return verts;
}

// The baseline: copying the same 88-byte vertices.
void BM_MemcpyVertices(benchmark::State& state) {
  const std::vector<vertex> verts = Stroke(static_cast<int>(state.range(0)));
  std::vector<vertex> out(verts.size());
  for (auto _ : state) {
    std::memcpy(out.data(), verts.data(), verts.size() * sizeof(vertex));
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the copied bytes as read, so the copy is not dropped as a dead
    // store.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemcpyVertices)->Arg(10000);

void BM_PackVerts(benchmark::State& state) {
  const auto format = static_cast<VertFormat>(state.range(1));
  const std::vector<vertex> verts = Stroke(static_cast<int>(state.range(0)));
  const glm::mat4 packing = PackedVertList::PackingTransform(VertexBounds(verts), format);
  for (auto _ : state) {
    // Building and destroying the list is timed too, whereas the copy baseline writes into storage
    // allocated beforehand.
    PackedVertList list = PackedVertList::PackVerts(verts, packing, format);
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PackVerts)
    ->ArgNames({"verts", "format"})
    ->Args({10000, int(VertFormat::x32y32)})
    ->Args({10000, int(VertFormat::x12y12)})
    ->Args({10000, int(VertFormat::x11a7r6y11g7b6)})
    ->Args({10000, int(VertFormat::uncompressed)});

void BM_UnpackVertex(benchmark::State& state) {
  const auto format = static_cast<VertFormat>(state.range(1));
  const std::vector<vertex> verts = Stroke(static_cast<int>(state.range(0)));
  const PackedVertList list = PackedVertList::PackVerts(
      verts, PackedVertList::PackingTransform(VertexBounds(verts), format), format);
  std::vector<vertex> out(verts.size());
  for (auto _ : state) {
    // Writes by index into out, which must already have a slot for each packed vertex.
    for (uint32_t i = 0; i < list.size(); ++i) list.UnpackVertex(i, &out[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnpackVertex)
    ->ArgNames({"verts", "format"})
    ->Args({10000, int(VertFormat::x32y32)})
    ->Args({10000, int(VertFormat::x12y12)})
    ->Args({10000, int(VertFormat::x11a7r6y11g7b6)})
    ->Args({10000, int(VertFormat::uncompressed)});

}  // namespace
}  // namespace quillora
