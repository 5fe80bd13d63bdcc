// The in-circle determinant in plain float, without error bounds: what the
// adaptive predicate is measured and checked against.
#ifndef ENGINE_GEOMETRY_TESS_TESTING_NAIVE_IN_CIRCLE_H_
#define ENGINE_GEOMETRY_TESS_TESTING_NAIVE_IN_CIRCLE_H_

#include <glm/vec2.hpp>

namespace quillora {
namespace testing {

inline float NaiveInCircle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  const float adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y;
  const float cdx = c.x - d.x, cdy = c.y - d.y;
  return (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
         (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
         (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
}

}  // namespace testing
}  // namespace quillora

#endif  // ENGINE_GEOMETRY_TESS_TESTING_NAIVE_IN_CIRCLE_H_
