// A live stroke grows by one segment (4 vertices, 6 indices) per frame. The
// buffers take either the new tail (UpdateVBO) or the whole mesh again
// (RefreshVBO). Runs on Mesa's surfaceless EGL.
#include <benchmark/benchmark.h>

#include <map>

#include "engine/geometry/mesh/gl/vbo.h"
#include "engine/geometry/mesh/mesh.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

void AppendSegment(Mesh* m) {
  const float x = static_cast<float>(m->verts.size());
  Mesh quad;
  quad.GenRect(rect::FromCorners({x, 0}, {x + 1, 1}), glm::vec4(1));
  m->Append(quad);
}

// The stroke of `vertices` vertices, built once per size for every run.
const Mesh& Start(int vertices) {
  static std::map<int, Mesh>* starts = new std::map<int, Mesh>();
  auto it = starts->find(vertices);
  if (it == starts->end()) {
    Mesh m;
    while (static_cast<int>(m.verts.size()) < vertices) AppendSegment(&m);
    it = starts->emplace(vertices, m).first;
  }
  return it->second;
}

// range(0): vertices the stroke starts with; it grows by 4 per frame for 256
// frames, then starts again from a copy of the start (untimed).
template <bool kTail>
void BM_GrowingStroke(benchmark::State& state) {
  orv_testing::EglTestContext gl;
  if (!gl.Create(16, 16)) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  const Mesh& start = Start(static_cast<int>(state.range(0)));
  Mesh m = start;
  m.GenVBO(GL_DYNAMIC_DRAW);
  int frames = 0;
  for (auto _ : state) {
    if (++frames == 256) {
      state.PauseTiming();
      m = start;
      m.GenVBO(GL_DYNAMIC_DRAW);
      frames = 0;
      state.ResumeTiming();
    }
    AppendSegment(&m);
    if (kTail) {
      m.UpdateVBO(GL_DYNAMIC_DRAW);
    } else {
      m.RefreshVBO(GL_DYNAMIC_DRAW);
    }
    glFlush();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_GrowingStroke, true)->Name("BM_TailAppendPerFrame")->Arg(1000)->Arg(10000);
BENCHMARK_TEMPLATE(BM_GrowingStroke, false)->Name("BM_WholeReuploadPerFrame")->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace quillora
