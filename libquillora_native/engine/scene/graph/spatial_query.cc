/*
 * Builds the regions that elements are hit-tested against. Point, rect and visible-region queries
 * keep the identity transform, while a segment becomes a rect about the origin plus a matrix that
 * lays it on the segment.
 */
#include "engine/scene/graph/spatial_query.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/input/input_data.h"

namespace quillora {
namespace {

constexpr float kDegreesPerRadian = 57.295776f;

bool IsTouch(int32_t input_type) {
  return static_cast<input::InputType>(input_type) == input::kTouchInputType;
}

}  // namespace

SpatialQuery PointQuery(glm::vec2 p, float size) {
  return SpatialQuery(rect::CreateAtPoint(p, size, size));
}

SpatialQuery RectQuery(const rect& r, float min_size) {
  return SpatialQuery(r.ExpandedToMinSize({min_size, min_size}));
}

SpatialQuery SegmentQuery(glm::vec2 p0, glm::vec2 p1, float size) {
  const glm::vec2 d = p1 - p0;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  if (length == 0.0f) return PointQuery(p0, size);
  // Adding size to the length leaves half a size beyond each end: length 10 with size 2 spans -6
  // to 6.
  SpatialQuery query(rect::CreateAtPoint({0.0f, 0.0f}, length + size, size));
  const float degrees = std::atan2(d.y, d.x) * kDegreesPerRadian;
  // The rotation applies first, so the rect turns about its own centre before moving to the
  // midpoint.
  query.transform = glm::rotate(
      glm::translate(glm::mat4(1.0f), glm::vec3((p0 + p1) * 0.5f, 0.0f)),
      glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
  return query;
}

SpatialQuery VisibleRegionQuery(const Camera& camera) {
  return SpatialQuery(camera.VisibleWorldRect());
}

float HitTestRadiusCm(int32_t input_type) { return IsTouch(input_type) ? 0.6f : 0.3f; }

float SegmentHitTestRadiusCm(int32_t input_type) { return IsTouch(input_type) ? 0.3f : 0.2f; }

}  // namespace quillora
