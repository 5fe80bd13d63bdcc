// The hit-test index of one element: whether a rect, placed by a matrix in
// the element's own coordinates, touches the element, and its bounds under a
// matrix.
#ifndef ENGINE_GEOMETRY_SPATIAL_SPATIAL_INDEX_H_
#define ENGINE_GEOMETRY_SPATIAL_SPATIAL_INDEX_H_

#include <glm/mat4x4.hpp>

#include "engine/geometry/mesh/mesh.h"
#include "engine/scene/types/rect.h"

namespace quillora {
namespace spatial {

class SpatialIndex {
 public:
  virtual ~SpatialIndex() = default;
  // `m` carries the rect's space into the element's own coordinates.
  virtual bool Intersects(const rect& r, const glm::mat4& m) const = 0;
  // The axis-aligned rect of the element carried by `m`.
  virtual rect Bounds(const glm::mat4& m) = 0;
  // Whether some indexed triangle has an area, so that any rect holding the
  // bounds surely touches the element; false when unknown.
  virtual bool HasArea() const { return false; }
  // What is indexed, drawable for debugging.
  virtual Mesh DebugMesh() = 0;
};

}  // namespace spatial
}  // namespace quillora

#endif  // ENGINE_GEOMETRY_SPATIAL_SPATIAL_INDEX_H_
