// Transforming rects and points by 4x4 matrices, the matrix that carries one
// rect onto another, interpolation, and the Rect message form. A 2-D point is
// transformed as (x, y, 0, 1).
#ifndef ENGINE_SCENE_TYPES_RECT_FUNCTIONS_H_
#define ENGINE_SCENE_TYPES_RECT_FUNCTIONS_H_

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/scene/types/rect.h"
#include "proto/rect_bounds.sx.h"

namespace quillora {

glm::vec2 TransformPoint(const glm::mat4& m, glm::vec2 p);

// The axis-aligned bounds of the four transformed corners.
rect TransformRect(const rect& r, const glm::mat4& m);

// Transforms the points in place and moves them out; `points` is left empty.
std::vector<glm::vec2> TransformPoints(std::vector<glm::vec2>* points, const glm::mat4& m);

// Carries `from` onto `to`; with `flip` the y direction is reversed about the
// centre, so from's top edge lands on to's bottom edge. A `from` of zero width
// or height gives an infinite scale.
glm::mat4 RectToRectTransform(const rect& from, const rect& to, bool flip);
glm::mat4 RectToRectTransform(const rect& from, const rect& to);

// Each stored corner a + (b - a) t, without re-ordering.
rect Lerp(const rect& a, const rect& b, float t);

namespace util {

// All four fields, marked present.
void WriteToProto(proto::Rect* out, const rect& r);
// Stores the four values as they are (absent ones read 0) and returns whether
// they form a well-ordered rect.
bool ReadFromProto(const proto::Rect& message, rect* out);

}  // namespace util
}  // namespace quillora

#endif  // ENGINE_SCENE_TYPES_RECT_FUNCTIONS_H_
