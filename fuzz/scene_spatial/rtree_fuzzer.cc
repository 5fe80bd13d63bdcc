// R-trees over arbitrary triangles. The tree's answer must equal the exact
// test run over every triangle (the box pruning may not lose a hit), and the
// bounds of the identity must hold every vertex.
//
// Input: a query (centre x, y, width, height, angle in degrees) as five
// floats, then six floats per triangle. Non-finite values read as 0 and
// magnitudes are capped, so the packing keeps positions in float range.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/geometry/spatial/rtree.h"
#include "engine/geometry/spatial/testing/triangle_meshes.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/testing/quiet_engine.h"

using quillora::testing::Check;

namespace {

constexpr size_t kMaxTriangles = 2000;

float Tame(float v) {
  if (!std::isfinite(v)) return 0.0f;
  return std::max(-1e6f, std::min(1e6f, v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::testing::QuietEngine();
  std::vector<float> f(size / 4);
  if (!f.empty()) std::memcpy(f.data(), data, f.size() * 4);
  for (float& v : f) v = Tame(v);
  if (f.size() < 5 + 6) return 0;
  std::vector<quillora::geometry::Triangle> triangles;
  for (size_t i = 5; i + 6 <= f.size() && triangles.size() < kMaxTriangles; i += 6) {
    triangles.push_back({{f[i], f[i + 1]}, {f[i + 2], f[i + 3]}, {f[i + 4], f[i + 5]}});
  }
  const quillora::OptimizedMesh mesh = quillora::testing::TrianglesMesh(triangles);
  const quillora::Mesh stored = mesh.ToMesh();
  quillora::spatial::RTree tree(mesh);
  quillora::testing::ForgetLogs();

  const quillora::rect query = quillora::rect::CreateAtPoint({0, 0}, f[2], f[3]);
  const glm::mat4 m =
      glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(f[0], f[1], 0.0f)),
                  glm::radians(std::fmod(f[4], 360.0f)), glm::vec3(0, 0, 1));
  const glm::vec2 lb = quillora::TransformPoint(m, query.LeftBottom());
  const glm::vec2 rb = quillora::TransformPoint(m, query.RightBottom());
  const glm::vec2 rt = quillora::TransformPoint(m, query.RightTop());
  const glm::vec2 lt = quillora::TransformPoint(m, query.LeftTop());
  const quillora::geometry::Triangle q1{lb, rb, lt}, q2{rb, rt, lt};
  bool expected = false;
  for (size_t t = 0; t + 3 <= stored.verts.size() && !expected; t += 3) {
    const quillora::geometry::Triangle tri{stored.verts[t].position, stored.verts[t + 1].position,
                                           stored.verts[t + 2].position};
    // Only triangles whose box meets the query's box (closed) are candidates.
    const quillora::rect qb = quillora::TransformRect(query, m), tb = tri.Envelope();
    if (qb.Left() > tb.Right() || tb.Left() > qb.Right() || qb.Bottom() > tb.Top() ||
        tb.Bottom() > qb.Top()) {
      continue;
    }
    expected = q1.Intersects(tri) || q2.Intersects(tri);
  }
  Check(tree.Intersects(query, m) == expected);

  const quillora::rect bounds = tree.Bounds(glm::mat4(1.0f));
  for (const quillora::vertex& v : stored.verts) {
    const float slack = 1e-3f * (1.0f + std::fabs(v.position.x) + std::fabs(v.position.y));
    Check(v.position.x >= bounds.Left() - slack && v.position.x <= bounds.Right() + slack);
    Check(v.position.y >= bounds.Bottom() - slack && v.position.y <= bounds.Top() + slack);
  }
  tree.DebugMesh();
  return 0;
}
