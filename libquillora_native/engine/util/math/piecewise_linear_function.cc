/*
 * Evaluates a curve given by control points. The constructor establishes what Evaluate relies on
 * without checking: at least one point, sorted by x.
 */
#include "engine/util/math/piecewise_linear_function.h"

#include <algorithm>
#include <utility>

#include "engine/util/dbg/errors.h"

namespace quillora {

PiecewiseLinearFunction::PiecewiseLinearFunction(std::vector<glm::vec2> points)
    : points_(std::move(points)) {
  QN_EXPECT(!points_.empty());
  if (points_.empty()) points_.emplace_back(0.0f, 0.0f);
  // Stable, so points of equal x keep the order they were given in.
  std::stable_sort(points_.begin(), points_.end(),
                   [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
}

float PiecewiseLinearFunction::Evaluate(float x) const {
  if (x < points_.front().x) return points_.front().y;
  // Finds the first point strictly right of x, so among points of equal x the last one becomes p0.
  // Starting at the second point keeps after - 1 valid. With a single point, or a NaN x, the
  // search reaches the end and the last y is returned.
  const auto after = std::upper_bound(
      points_.begin() + 1, points_.end(), x,
      [](float value, const glm::vec2& point) { return value < point.x; });
  if (after == points_.end()) return points_.back().y;
  const glm::vec2& p1 = *after;
  const glm::vec2& p0 = *(after - 1);
  float t = p1.x == p0.x ? 0.0f : (x - p0.x) / (p1.x - p0.x);
  t = std::min(std::max(t, 0.0f), 1.0f);
  return p0.y + (p1.y - p0.y) * t;
}

}  // namespace quillora
