/*
 * Turns path commands into polylines by passing each new point through AddPoint, which extends the
 * last subpath, updates the length and remembers the point as the start of whatever follows. At
 * least one subpath exists from construction on, which current() relies on.
 */
#include "engine/util/math/bezier.h"

#include <glm/geometric.hpp>

namespace quillora {

Bezier::Bezier() : subpaths_(1) {}

void Bezier::MoveTo(glm::vec2 p) {
  // The first MoveTo fills the constructor's empty subpath instead of leaving an empty list in
  // front.
  if (!current().empty()) subpaths_.emplace_back();
  AddPoint(p);
  subpath_start_ = p;
}

void Bezier::LineTo(glm::vec2 p) { AddPoint(p); }

void Bezier::QuadTo(glm::vec2 control, glm::vec2 p) {
  // Copied because AddPoint overwrites last_point_ while the loop still needs the curve's start.
  const glm::vec2 p0 = last_point_;
  for (int32_t i = 1; i <= num_segments_; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(num_segments_);
    AddPoint(QuadraticPoint(p0, control, p, t));
  }
}

void Bezier::CubicTo(glm::vec2 control1, glm::vec2 control2, glm::vec2 p) {
  const glm::vec2 p0 = last_point_;
  for (int32_t i = 1; i <= num_segments_; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(num_segments_);
    // Blending the quadratics over the first three and the last three control points by t gives
    // the cubic point.
    const glm::vec2 a = QuadraticPoint(p0, control1, control2, t);
    const glm::vec2 b = QuadraticPoint(control1, control2, p, t);
    AddPoint((1.0f - t) * a + t * b);
  }
}

void Bezier::Close() { AddPoint(subpath_start_); }

void Bezier::AddPoint(glm::vec2 p) {
  if (!current().empty()) length_ += glm::distance(last_point_, p);
  current().push_back(p);
  last_point_ = p;
}

std::vector<std::vector<vertex>> Bezier::MakeVertexLists() const {
  std::vector<std::vector<vertex>> lists;
  lists.reserve(subpaths_.size());
  for (const auto& subpath : subpaths_) {
    std::vector<vertex>& list = lists.emplace_back();
    list.reserve(subpath.size());
    for (const glm::vec2& p : subpath) list.emplace_back(p);
  }
  return lists;
}

glm::vec2 Bezier::QuadraticPoint(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, float t) {
  const float u = 1.0f - t;
  return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
}

}  // namespace quillora
