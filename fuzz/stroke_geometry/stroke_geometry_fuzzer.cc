// Outlines from any floats through the stroke pipeline: fat lines of every
// tip type, the tessellator (one contour or several), refinement and colour
// smoothing. Non-finite input must be refused before GLU; what is accepted
// gives in-range indices, and refinement keeps the triangle count.
//
// Input: mode byte (0 one contour, 1 two contours, 2 fat line), a parameter
// byte (split point or tip type), then floats: (x, y) per contour point, or
// (x, y, radius, orientation) per fat-line point.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/geometry/line/fat_line.h"
#include "engine/geometry/tess/cdrefinement.h"
#include "engine/geometry/tess/tessellation.h"
#include "engine/processing/color_linearizer.h"
#include "engine/util/dbg/testing/quiet_engine.h"

namespace {

using quillora::testing::Check;

constexpr size_t kMaxFloats = 4096;

std::vector<float> Floats(const uint8_t* data, size_t size) {
  std::vector<float> out(std::min(size / 4, kMaxFloats));
  if (!out.empty()) std::memcpy(out.data(), data, out.size() * 4);
  return out;
}

void CheckMesh(const quillora::Mesh& m) {
  Check(m.idx.size() % 3 == 0);
  for (uint16_t i : m.idx) Check(i < m.verts.size());
  for (uint16_t i : m.crossing_idx) Check(i < m.verts.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::testing::QuietEngine();
  if (size < 2) return 0;
  const int mode = data[0] % 3;
  const uint8_t parameter = data[1];
  const std::vector<float> f = Floats(data + 2, size - 2);
  quillora::Tesselator tesselator;
  bool ok = false;
  if (mode == 2) {
    quillora::FatLine line(20, static_cast<quillora::TipType>(1 + parameter % 3), 30, 30);
    line.set_min_distance(0.5f);
    for (size_t i = 0; i + 3 < f.size(); i += 4) {
      line.set_radius(f[i + 2], f[i + 2]);
      line.orientation = f[i + 3];
      line.Extrude(quillora::vertex(glm::vec2(f[i], f[i + 1])), static_cast<double>(i), i % 8 == 0,
                   true);
    }
    if (!line.pts().empty()) line.BuildEndCap();
    ok = tesselator.Tessellate(line, parameter & 0x80);
  } else {
    std::vector<std::vector<quillora::vertex>> contours(1);
    const size_t split = mode == 1 ? parameter : SIZE_MAX;
    for (size_t i = 0; i + 1 < f.size(); i += 2) {
      if (i / 2 == split) contours.emplace_back();
      quillora::vertex v(glm::vec2(f[i], f[i + 1]));
      v.color = glm::vec4(static_cast<float>(i % 5) / 4, 0.5f, 1, 1);
      contours.back().push_back(v);
    }
    ok = mode == 1 ? tesselator.TessellateContours(contours)
                   : tesselator.TessellateContour(contours[0]);
  }
  quillora::Mesh mesh = tesselator.mesh();
  CheckMesh(mesh);
  if (!ok) {
    quillora::testing::ForgetLogs();
    return 0;
  }
  if (!mesh.idx.empty()) {
    const size_t indices = mesh.idx.size();
    quillora::CDR(&mesh).Refine();
    Check(mesh.idx.size() == indices);
    CheckMesh(mesh);
    quillora::ColorLinearizer linearizer(&mesh);
    linearizer.SmoothSecondIndices();
    linearizer.SmoothAllVertices();
  }
  quillora::testing::ForgetLogs();
  return 0;
}
