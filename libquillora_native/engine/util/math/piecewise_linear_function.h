// A function of one variable through control points, linear between them and
// constant beyond the first and the last (brush response curves).
#ifndef ENGINE_UTIL_MATH_PIECEWISE_LINEAR_FUNCTION_H_
#define ENGINE_UTIL_MATH_PIECEWISE_LINEAR_FUNCTION_H_

#include <vector>

#include <glm/vec2.hpp>

namespace quillora {

class PiecewiseLinearFunction {
 public:
  // Copies the points and sorts them by x. At least one point: an empty list
  // fails an engine check and is replaced by the single point (0, 0).
  explicit PiecewiseLinearFunction(std::vector<glm::vec2> points);

  // Between two points with the same x, the step is taken at that x.
  float Evaluate(float x) const;

  const std::vector<glm::vec2>& points() const { return points_; }

 private:
  std::vector<glm::vec2> points_;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_MATH_PIECEWISE_LINEAR_FUNCTION_H_
