/*
 * Measures turning strokes into triangles and then refining the triangles. WavyLine supplies every
 * input: a 40-point stroke goes both through the Tesselator and, flattened by Outline, through
 * bare GLU, while a 7500-point one becomes the mesh that the two refinement benchmarks copy. In
 * the GLU run the callbacks share one Collected, passed as the polygon data. The triangle counters
 * are read after the timing loop, so they describe the last pass only, and both loops clear their
 * results before each pass.
 */
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/geometry/line/fat_line.h"
#include "engine/geometry/tess/cdrefinement.h"
#include "engine/geometry/tess/tessellation.h"
#include "engine/geometry/tess/testing/naive_in_circle.h"

namespace quillora {
namespace {

// A wavy stroke of `points` centre points with a varying radius.
FatLine WavyLine(int points) {
  FatLine line(20, TipType::Round, 30, 30);
  for (int i = 0; i < points; ++i) {
    // The sine keeps the radius between 2 and 6.
    line.set_radius(4 + 2 * std::sin(i * 0.3f), 0);
    line.Extrude(vertex(glm::vec2(3.0f * i, 20 * std::sin(i * 0.15f))), i, false, true);
  }
  line.BuildEndCap();
  return line;
}

// Joins the stroke's four parts into one closed loop: start cap, forward side, end cap, then the
// back side in reverse, so that the walk returns towards its beginning.
std::vector<vertex> Outline(const FatLine& line) {
  std::vector<vertex> contour(line.start_cap());
  contour.insert(contour.end(), line.fwd().begin(), line.fwd().end());
  contour.insert(contour.end(), line.end_cap().begin(), line.end_cap().end());
  contour.insert(contour.end(), line.back().rbegin(), line.back().rend());
  return contour;
}

void BM_TessellateLiveSegment(benchmark::State& state) {
  const FatLine line = WavyLine(40);
  Tesselator tesselator;
  for (auto _ : state) {
    tesselator.Clear();
    tesselator.Tessellate(line, true);
    benchmark::DoNotOptimize(tesselator.mesh().idx.data());
  }
  state.counters["triangles"] = static_cast<double>(tesselator.mesh().idx.size() / 3);
}
BENCHMARK(BM_TessellateLiveSegment);

// The same contour through gluTess* with callbacks that only collect the
// vertex pointers: the floor the Tesselator's sharing and combining sit on.
struct Collected {
  std::vector<const void*> vertices;
  std::vector<std::vector<double>> created;
};
void APIENTRY CollectVertex(void* data, void* out) {
  static_cast<Collected*>(out)->vertices.push_back(data);
}
void APIENTRY Combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* collected) {
  auto* c = static_cast<Collected*>(collected);
  // Each inner vector owns its own heap block, so the pointer handed to GLU stays valid even if
  // the outer vector grows and moves its elements.
  c->created.push_back({coords[0], coords[1], 0});
  *out = c->created.back().data();
}
void APIENTRY NoBegin(GLenum, void*) {}
void APIENTRY NoEdgeFlag(GLboolean, void*) {}
void APIENTRY NoEnd(void*) {}

void BM_BareGluTessellation(benchmark::State& state) {
  const std::vector<vertex> contour = Outline(WavyLine(40));
  GLUtesselator* tess = gluNewTess();
  using Callback = void(APIENTRY*)();
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess, 0, 0, 1);
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&NoBegin));
  // With an edge-flag callback registered, GLU emits only separate triangles, no fans or strips,
  // which is what makes vertices.size() / 3 a triangle count.
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&NoEdgeFlag));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&CollectVertex));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&Combine));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&NoEnd));
  gluTessProperty(tess, GLU_TESS_TOLERANCE, 0.002);
  Collected collected;
  collected.created.reserve(1024);
  for (auto _ : state) {
    collected.vertices.clear();
    collected.created.clear();
    gluTessBeginPolygon(tess, &collected);
    gluTessBeginContour(tess);
    for (const vertex& v : contour) {
      GLdouble coords[3] = {v.position.x, v.position.y, 0};
      // GLU keeps this address and passes it back to CollectVertex, so contour must not be resized
      // before the polygon ends.
      gluTessVertex(tess, coords, const_cast<vertex*>(&v));
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    benchmark::DoNotOptimize(collected.vertices.data());
  }
  state.counters["triangles"] = static_cast<double>(collected.vertices.size() / 3);
  gluDeleteTess(tess);
}
BENCHMARK(BM_BareGluTessellation);

// A stroke mesh of exactly 27000 indices.
const Mesh& StrokeMesh() {
  // Built on first use and deliberately never deleted, so both refinement benchmarks start from
  // the same mesh.
  static const Mesh* mesh = [] {
    Tesselator tesselator;
    tesselator.Tessellate(WavyLine(7500), true);
    Mesh* m = new Mesh(tesselator.mesh());
    // 27000 is divisible by 3, so the cut leaves 9000 whole triangles.
    if (m->idx.size() > 27000) m->idx.resize(27000);
    return m;
  }();
  return *mesh;
}

void Refine(benchmark::State& state, CDR::InCircleTest test) {
  const Mesh& source = StrokeMesh();
  for (auto _ : state) {
    state.PauseTiming();
    // Refine works on the mesh through a pointer, so each pass needs a fresh copy, made while the
    // clock is stopped.
    Mesh mesh = source;
    state.ResumeTiming();
    CDR(&mesh, CDR::kMaxExaminedEdges, test).Refine();
    benchmark::DoNotOptimize(mesh.idx.data());
  }
  state.counters["indices"] = static_cast<double>(source.idx.size());
}
void BM_RefineAdaptiveInCircle(benchmark::State& state) { Refine(state, nullptr); }
void BM_RefineNaiveInCircle(benchmark::State& state) { Refine(state, &testing::NaiveInCircle); }
BENCHMARK(BM_RefineAdaptiveInCircle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefineNaiveInCircle)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora

BENCHMARK_MAIN();
