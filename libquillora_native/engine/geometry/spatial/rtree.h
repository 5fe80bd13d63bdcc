// The exact hit-test index of a mesh: its triangles, in the mesh's own
// (packed) coordinates, bulk-loaded into an R-tree, and the convex hull of its
// vertices, simplified when large, for cheap bounds. Built once, possibly on
// the worker thread; afterwards only the bounds cache changes.
#ifndef ENGINE_GEOMETRY_SPATIAL_RTREE_H_
#define ENGINE_GEOMETRY_SPATIAL_RTREE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/geometry/mesh/mesh.h"
#include "engine/geometry/spatial/spatial_index.h"
#include "engine/geometry/spatial/triangle.h"

namespace quillora {
namespace spatial {

class RTree : public SpatialIndex {
 public:
  explicit RTree(const OptimizedMesh& mesh);
  // One index over the triangles of several meshes, for geometry that does
  // not fit one mesh's 16-bit indices.
  explicit RTree(const std::vector<const OptimizedMesh*>& meshes);
  ~RTree() override;
  RTree(const RTree&) = delete;
  RTree& operator=(const RTree&) = delete;

  // The quad `r` carried by `m` against the triangles: exact, never by box.
  bool Intersects(const rect& r, const glm::mat4& m) const override;
  // The outline carried by `m`, grown by its tolerance; repeated for an
  // equal matrix from the cache.
  rect Bounds(const glm::mat4& m) override;
  bool HasArea() const override { return has_area_; }
  // Three vertices per triangle, red at half opacity, indices 0, 1, 2, ...
  Mesh DebugMesh() override;

  size_t size() const;
  const std::vector<glm::vec2>& outline() const { return outline_; }
  float outline_tolerance() const { return outline_tolerance_; }
  // How often Bounds computed instead of answering from its cache.
  uint32_t bounds_computations() const { return bounds_computations_; }

 private:
  struct Tree;

  void Build(const std::vector<Mesh>& meshes);

  std::unique_ptr<Tree> tree_;
  std::vector<glm::vec2> outline_;  // a closed ring
  float outline_tolerance_ = 0.0f;
  bool has_area_ = false;
  std::optional<std::pair<glm::mat4, rect>> bounds_cache_;
  uint32_t bounds_computations_ = 0;
};

}  // namespace spatial
}  // namespace quillora

#endif  // ENGINE_GEOMETRY_SPATIAL_RTREE_H_
