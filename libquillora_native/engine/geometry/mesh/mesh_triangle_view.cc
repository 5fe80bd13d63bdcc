/*
 * Counts the whole triangles of a mesh once and checks their indices against its vertices.
 */
#include "engine/geometry/mesh/mesh_triangle_view.h"

#include "engine/util/dbg/errors.h"

namespace quillora {

MeshTriangleView::MeshTriangleView(const Mesh& mesh) : mesh_(mesh), ntris_(mesh.idx.size() / 3) {
  QN_EXPECT(mesh_.idx.size() % 3 == 0);
  QN_EXPECT(ntris_ > 0);
}

bool MeshTriangleView::IsComplete(size_t t) const {
  const size_t n = mesh_.verts.size();
  // The test of t comes first, so idx is not read past its end.
  return t < ntris_ && mesh_.idx[3 * t] < n && mesh_.idx[3 * t + 1] < n && mesh_.idx[3 * t + 2] < n;
}

}  // namespace quillora
