// Flattens a path of moves, lines, quadratic and cubic Bezier curves and
// closes into polylines, one per subpath, with their running length. Curves
// are cut into N segments, sampled at t = 1/N, 2/N, ..., 1, so a curve goes on
// from the last point without repeating it and ends exactly on its end point.
#ifndef ENGINE_UTIL_MATH_BEZIER_H_
#define ENGINE_UTIL_MATH_BEZIER_H_

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/geometry/mesh/vertex.h"

namespace quillora {

class Bezier {
 public:
  Bezier();

  // Segments per curve for curves appended afterwards; 0 or less adds no
  // points for curves.
  void set_num_segments(int32_t n) { num_segments_ = n; }

  // Starts a new subpath unless the current one is still empty.
  void MoveTo(glm::vec2 p);
  void LineTo(glm::vec2 p);
  void QuadTo(glm::vec2 control, glm::vec2 p);
  void CubicTo(glm::vec2 control1, glm::vec2 control2, glm::vec2 p);
  // Back to the subpath's first point.
  void Close();

  // One vertex list per subpath (an empty subpath gives an empty list); each
  // vertex has the point as its position and 0 elsewhere.
  std::vector<std::vector<vertex>> MakeVertexLists() const;

  const std::vector<std::vector<glm::vec2>>& subpaths() const { return subpaths_; }
  // The distances between consecutive points within subpaths; the jumps of
  // MoveTo are not counted.
  float length() const { return length_; }

  static glm::vec2 QuadraticPoint(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, float t);

 private:
  void AddPoint(glm::vec2 p);
  // Points go to the last subpath.
  std::vector<glm::vec2>& current() { return subpaths_.back(); }

  int32_t num_segments_ = 20;
  std::vector<std::vector<glm::vec2>> subpaths_;
  glm::vec2 subpath_start_{0.0f};
  glm::vec2 last_point_{0.0f};
  float length_ = 0.0f;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_MATH_BEZIER_H_
