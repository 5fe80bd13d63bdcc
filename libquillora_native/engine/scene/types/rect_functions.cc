/*
 * Maps points and rects through 4x4 matrices, builds the matrix that takes one rect to another,
 * blends rects and converts them to and from messages. The rect and list transforms go through
 * TransformPoint, which ignores the bottom matrix row, so there is no perspective divide.
 */
#include "engine/scene/types/rect_functions.h"

#include <utility>

#include <glm/gtc/matrix_transform.hpp>

namespace quillora {

glm::vec2 TransformPoint(const glm::mat4& m, glm::vec2 p) {
  return {m[0][0] * p.x + m[1][0] * p.y + m[3][0], m[0][1] * p.x + m[1][1] * p.y + m[3][1]};
}

rect TransformRect(const rect& r, const glm::mat4& m) {
  const rect low = rect::FromCorners(TransformPoint(m, r.LeftBottom()),
                                     TransformPoint(m, r.RightBottom()));
  // Each pair is ordered by itself, since a rotation or mirror can change which corner is the
  // larger.
  const rect high =
      rect::FromCorners(TransformPoint(m, r.RightTop()), TransformPoint(m, r.LeftTop()));
  return low.Join(high);
}

std::vector<glm::vec2> TransformPoints(std::vector<glm::vec2>* points, const glm::mat4& m) {
  for (glm::vec2& p : *points) p = TransformPoint(m, p);
  std::vector<glm::vec2> out = std::move(*points);
  // A moved-from vector is only promised to be valid, so clear() is what guarantees the caller an
  // empty list.
  points->clear();
  return out;
}

glm::mat4 RectToRectTransform(const rect& from, const rect& to, bool flip) {
  const glm::vec2 to_center = to.Center();
  const glm::vec2 from_center = from.Center();
  // A point meets these steps in reverse: minus from_center, flip, scale, plus to_center. With
  // from (0,0)-(2,1) and to (10,10)-(14,13), (0,0) becomes (-1,-0.5), then (-2,-1.5), then
  // (10,10).
  glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(to_center, 0.0f));
  m = glm::scale(m, glm::vec3(to.Width() / from.Width(), to.Height() / from.Height(), 1.0f));
  if (flip) m = glm::scale(m, glm::vec3(1.0f, -1.0f, 1.0f));
  return glm::translate(m, glm::vec3(-from_center, 0.0f));
}

glm::mat4 RectToRectTransform(const rect& from, const rect& to) {
  return RectToRectTransform(from, to, false);
}

rect Lerp(const rect& a, const rect& b, float t) {
  rect r;
  r.larger = a.larger + (b.larger - a.larger) * t;
  r.smaller = a.smaller + (b.smaller - a.smaller) * t;
  return r;
}

namespace util {

void WriteToProto(proto::Rect* out, const rect& r) {
  out->set_xlow(r.Left());
  out->set_ylow(r.Bottom());
  out->set_xhigh(r.Right());
  out->set_yhigh(r.Top());
}

bool ReadFromProto(const proto::Rect& message, rect* out) {
  // Written before the check, so a false return has still replaced the old rect.
  out->smaller = {message.xlow(), message.ylow()};
  out->larger = {message.xhigh(), message.yhigh()};
  return out->IsWellOrdered();
}

}  // namespace util
}  // namespace quillora
