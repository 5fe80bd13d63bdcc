// Exact 2-D tests between triangles and segments for hit testing. Points on
// an edge, within a small dead band, count as inside; touching counts as
// intersecting.
#ifndef ENGINE_GEOMETRY_SPATIAL_TRIANGLE_H_
#define ENGINE_GEOMETRY_SPATIAL_TRIANGLE_H_

#include <glm/vec2.hpp>

#include "engine/scene/types/rect.h"

namespace quillora {
namespace geometry {

// +1 when c lies left of a->b, -1 when right, 0 within 1e-6 of the line
// (the cross product is formed in float and compared in double).
int Orientation(glm::vec2 a, glm::vec2 b, glm::vec2 c);

struct Segment {
  // Whether the closed segments share a point. Parallel segments, collinear
  // overlaps included, do not; a segment of one point meets only its equal.
  bool Intersects(const Segment& other) const;

  glm::vec2 from;
  glm::vec2 to;
};

struct Triangle {
  rect Envelope() const;
  // Either winding.
  bool Contains(glm::vec2 p) const;
  // An edge crossing, or one triangle holding the other's first corner.
  bool Intersects(const Triangle& other) const;

  glm::vec2 p0;
  glm::vec2 p1;
  glm::vec2 p2;
};

}  // namespace geometry
}  // namespace quillora

#endif  // ENGINE_GEOMETRY_SPATIAL_TRIANGLE_H_
