// Road strips of 10^5 points against memcpy of the bytes they write; the
// tessellator against GLU driven directly; nine-patch Render against memcpy
// of its output.
#include <GL/glu.h>
#include <string.h>

#include <cmath>
#include <memory>
#include <vector>

#include "benchmark/benchmark.h"
#include "jni/vertex_data_builder.h"
#include "map/api/model/tessellator.h"
#include "map/internal/store/resource/api/ninepatch.h"
#include "map/internal/vector/gl/road_vertices.h"

namespace {

using vzd_map::RoadPoint;

std::vector<RoadPoint> Zigzag(int n) {
  std::vector<RoadPoint> points;
  for (int i = 0; i < n; ++i) points.push_back({10.0f * i, (i % 2) * 7.0f});
  return points;
}

void BM_RoadStrip(benchmark::State& state) {
  const std::vector<RoadPoint> points = Zigzag(100000);
  const std::vector<vzd_map::RoadRun> runs{{100000, 1, 2.0f, 1.0f}};
  vzd_map::VertexDataBuilder b;
  b.Setup(0x61, 0);
  for (auto _ : state) {
    b.Clear();
    vzd_map::AddRoadStrip(points, runs, 1, 1, vzd_map::RoadLayout::kCompact, 3, nullptr, &b);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * b.used());
}
BENCHMARK(BM_RoadStrip);

void BM_RoadStripBytesMemcpy(benchmark::State& state) {
  const std::vector<RoadPoint> points = Zigzag(100000);
  vzd_map::VertexDataBuilder b;
  b.Setup(0x61, 0);
  vzd_map::AddRoadStrip(points, {}, 1, 1, vzd_map::RoadLayout::kCompact, 3, nullptr, &b);
  std::vector<uint8_t> out(b.used());
  for (auto _ : state) {
    memcpy(out.data(), b.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * out.size());
}
BENCHMARK(BM_RoadStripBytesMemcpy);

// A star polygon of n points, self-intersecting for odd steps.
std::vector<int32_t> Star(int n, int step) {
  std::vector<int32_t> xy;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * ((i * step) % n) / n;
    const double r = (i % 2) ? 400 : 1000;
    xy.push_back(static_cast<int32_t>(r * std::cos(a)));
    xy.push_back(static_cast<int32_t>(r * std::sin(a)));
  }
  return xy;
}

void BM_Tessellator(benchmark::State& state) {
  const std::vector<int32_t> xy = Star(static_cast<int>(state.range(0)), 1);
  std::unique_ptr<vzd_map::Tessellator> t = vzd_map::Tessellator::Create();
  for (auto _ : state) {
    t->Clear();
    t->SetIntPoints(xy.data(), static_cast<int32_t>(xy.size() / 2));
    t->AddLoop(0, static_cast<int32_t>(xy.size() / 2));
    benchmark::DoNotOptimize(t->indices().data());
  }
}
BENCHMARK(BM_Tessellator)->Arg(64)->Arg(1024);

void GLAPIENTRY CountVertex(void*, void* count) { ++*static_cast<size_t*>(count); }
void GLAPIENTRY IgnoreEdge(GLboolean) {}

void BM_GluDirect(benchmark::State& state) {
  const std::vector<int32_t> xy = Star(static_cast<int>(state.range(0)), 1);
  std::vector<GLdouble> coords;
  for (size_t i = 0; i < xy.size(); i += 2) coords.insert(coords.end(), {double(xy[i]), double(xy[i + 1]), 0.0});
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&CountVertex));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(&IgnoreEdge));
  gluTessNormal(tess, 0, 0, 1);
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  size_t count = 0;
  for (auto _ : state) {
    gluTessBeginPolygon(tess, &count);
    gluTessBeginContour(tess);
    for (size_t i = 0; i < coords.size(); i += 3) gluTessVertex(tess, &coords[i], &coords[i]);
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
  }
  benchmark::DoNotOptimize(count);
  gluDeleteTess(tess);
}
BENCHMARK(BM_GluDirect)->Arg(64)->Arg(1024);

std::unique_ptr<util_graphics_ninepatch::Ninepatch> Patch() {
  const int w = 64, h = 64;
  std::vector<uint32_t> pixels(w * h);
  for (int i = 0; i < w * h; ++i) pixels[i] = 0xff000000u | i;
  std::vector<uint8_t> chunk(32 + 16, 0);
  chunk[0] = 1;
  chunk[1] = 2;
  chunk[2] = 2;
  const int32_t divs[4] = {16, 48, 16, 48};
  memcpy(chunk.data() + 32, divs, 16);  // little-endian hosts
  return util_graphics_ninepatch::Ninepatch::CreateFromChunk(pixels.data(), pixels.size(), w, h,
                                                             chunk.data(), chunk.size(), 0);
}

void BM_NinepatchRender(benchmark::State& state) {
  const std::unique_ptr<util_graphics_ninepatch::Ninepatch> n = Patch();
  std::vector<uint32_t> out;
  int64_t w, h;
  for (auto _ : state) {
    n->Render(512, 256, &out, &w, &h);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * out.size() * 4);
}
BENCHMARK(BM_NinepatchRender);

void BM_NinepatchOutputMemcpy(benchmark::State& state) {
  const std::unique_ptr<util_graphics_ninepatch::Ninepatch> n = Patch();
  std::vector<uint32_t> rendered;
  int64_t w, h;
  n->Render(512, 256, &rendered, &w, &h);
  std::vector<uint32_t> out(rendered.size());
  for (auto _ : state) {
    memcpy(out.data(), rendered.data(), out.size() * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * out.size() * 4);
}
BENCHMARK(BM_NinepatchOutputMemcpy);

}  // namespace
