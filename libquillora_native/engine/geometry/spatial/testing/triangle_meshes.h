// Packed meshes of given triangles whose packed coordinates are the given
// ones: textured (unquantised) over the whole 0..4095 packing square.
#ifndef ENGINE_GEOMETRY_SPATIAL_TESTING_TRIANGLE_MESHES_H_
#define ENGINE_GEOMETRY_SPATIAL_TESTING_TRIANGLE_MESHES_H_

#include <cstdint>
#include <vector>

#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/spatial/triangle.h"

namespace quillora {
namespace testing {

inline OptimizedMesh TrianglesMesh(const std::vector<geometry::Triangle>& triangles) {
  Mesh mesh;
  for (const geometry::Triangle& t : triangles) {
    for (glm::vec2 p : {t.p0, t.p1, t.p2}) mesh.verts.emplace_back(p);
  }
  mesh.GenSequentialIndices();
  return OptimizedMesh(TexturedVertShader, mesh, rect::FromCorners({0, 0}, {4095, 4095}));
}

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_GEOMETRY_SPATIAL_TESTING_TRIANGLE_MESHES_H_
