// Regions to test the scene's elements against: a rect in query space, the
// matrix that carries it into world space, a visibility filter and an
// optional per-element predicate; and the builders the tools and renderers
// use.
#ifndef ENGINE_SCENE_GRAPH_SPATIAL_QUERY_H_
#define ENGINE_SCENE_GRAPH_SPATIAL_QUERY_H_

#include <cstdint>
#include <functional>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/camera/camera.h"
#include "engine/scene/graph/element_metadata.h"
#include "engine/scene/types/element_id.h"
#include "engine/scene/types/rect.h"

namespace quillora {

struct SpatialQuery {
  SpatialQuery() = default;
  explicit SpatialQuery(const rect& r) : region(r) {}

  rect region;
  ElementVisibility visibility_filter = kVisibleToAll;
  std::function<bool(const ElementId&)> predicate;  // empty: every element
  glm::mat4 transform{1.0f};                        // query space to world
};

// An s-by-s square centred on p.
SpatialQuery PointQuery(glm::vec2 p, float size);
// r about its centre, each side raised to at least `min_size`.
SpatialQuery RectQuery(const rect& r, float min_size);
// The segment swept by an s-by-s square, as a rect along the x axis placed
// by a rotation and translation; a point query when p0 equals p1.
SpatialQuery SegmentQuery(glm::vec2 p0, glm::vec2 p1, float size);
SpatialQuery VisibleRegionQuery(const Camera& camera);

// Hit-test sizes in screen centimetres by input type (2 is the finger).
float HitTestRadiusCm(int32_t input_type);
float SegmentHitTestRadiusCm(int32_t input_type);

}  // namespace quillora

#endif  // ENGINE_SCENE_GRAPH_SPATIAL_QUERY_H_
