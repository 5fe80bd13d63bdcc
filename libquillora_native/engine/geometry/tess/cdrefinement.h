// Delaunay edge flips on a tessellated mesh: each inner edge shared by two
// counter-clockwise triangles is replaced by the other diagonal of their
// quadrilateral while the fourth point lies inside the first triangle's
// circumcircle. Boundary edges and vertex positions never change.
#ifndef ENGINE_GEOMETRY_TESS_CDREFINEMENT_H_
#define ENGINE_GEOMETRY_TESS_CDREFINEMENT_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include <glm/vec2.hpp>

#include "engine/geometry/mesh/mesh.h"

namespace quillora {

struct MeshTriangle {
  uint16_t v[3];
};

// Equal when they hold the same two indices in either order.
struct MeshTriSegment {
  uint16_t a;
  uint16_t b;
  bool operator==(const MeshTriSegment& o) const {
    return (a == o.a && b == o.b) || (a == o.b && b == o.a);
  }
};

struct SegmentHash {
  size_t operator()(const MeshTriSegment& s) const { return (s.a + s.b) & 0xffff; }
};

struct MeshTetrahedron {
  MeshTriangle* first;
  MeshTriangle* second;
};

class CDR {
 public:
  static constexpr uint32_t kMaxExaminedEdges = 500000;
  using InCircleTest = float (*)(glm::vec2, glm::vec2, glm::vec2, glm::vec2);

  // The mesh is not owned; its index list is rewritten in place. An empty
  // index list or one whose length is no multiple of 3 fails a check and
  // leaves nothing to refine. `in_circle` and `max_examined_edges` stay at
  // their defaults in the engine.
  explicit CDR(Mesh* mesh, uint32_t max_examined_edges = kMaxExaminedEdges,
               InCircleTest in_circle = nullptr);

  void Refine();

  // The number of triangles registered for `s` (0 for two copies of one
  // triangle, which are logged), with the first two.
  uint32_t GetTrisForSeg(const MeshTriSegment& s, MeshTriangle** first, MeshTriangle** second);
  bool ShouldFlip_Circle(const MeshTetrahedron& t) const;

 private:
  void AddTriangle(MeshTriangle* t, uint32_t k);
  int64_t RemoveTriangle(MeshTriangle* t);
  glm::vec2 Position(uint16_t index) const { return mesh_->verts[index].position; }
  uint32_t Number(const MeshTriangle* t) const { return static_cast<uint32_t>(t - tris_); }

  Mesh* mesh_;
  MeshTriangle* tris_ = nullptr;
  uint32_t ntris_ = 0;
  std::unordered_multimap<MeshTriSegment, uint32_t, SegmentHash> edge_triangles_;
  std::unordered_set<MeshTriSegment, SegmentHash> pending_edges_;
  uint32_t max_examined_edges_;
  InCircleTest in_circle_;
};

}  // namespace quillora

#endif  // ENGINE_GEOMETRY_TESS_CDREFINEMENT_H_
