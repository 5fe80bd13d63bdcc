// A mesh read as a list of triangles: triangle t is made of the vertices its
// indices 3t, 3t + 1 and 3t + 2 name. Indices past the last whole triangle are
// not part of any.
#ifndef ENGINE_GEOMETRY_MESH_MESH_TRIANGLE_VIEW_H_
#define ENGINE_GEOMETRY_MESH_MESH_TRIANGLE_VIEW_H_

#include <cstddef>

#include "engine/geometry/mesh/mesh.h"

namespace quillora {

class MeshTriangleView {
 public:
  // Reports a mesh whose index count is not a multiple of 3, or that has no
  // triangle; the view is usable either way.
  explicit MeshTriangleView(const Mesh& mesh);

  size_t NumTriangles() const { return ntris_; }
  // Whether all three indices of triangle t name a vertex of the mesh.
  bool IsComplete(size_t t) const;
  // Corner c (0 to 2) of triangle t; needs IsComplete(t).
  const vertex& Vertex(size_t t, size_t c) const { return mesh_.verts[mesh_.idx[3 * t + c]]; }

 private:
  const Mesh& mesh_;
  size_t ntris_;
};

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_MESH_MESH_TRIANGLE_VIEW_H_
