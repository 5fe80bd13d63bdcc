/*
 * Rejects a matrix at the first rule it breaks, leaving the determinant and the perpendicularity
 * test until the single entries have passed.
 */
#include "engine/util/math/element_transform.h"

#include <cmath>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace quillora {
namespace {

constexpr double kTolerance = 0.0001;

// Strict, so that NaN fails.
bool Small(double value) { return std::abs(value) < kTolerance; }

}  // namespace

bool IsInvertible(const glm::mat4& m) {
  const float determinant = glm::determinant(m);
  return determinant != 0.0f && !std::isnan(determinant);
}

bool IsValidElementTransform(const glm::mat4& m) {
  // glm indexes the column first: m[3][2] is the z translation, m[0][3] a perspective term.
  const float must_be_zero[] = {m[0][2], m[0][3], m[1][2], m[1][3],
                                m[2][0], m[2][1], m[2][3], m[3][2]};
  for (float value : must_be_zero) {
    if (!Small(value)) return false;
  }
  if (!Small(static_cast<double>(m[2][2]) - 1.0) || !Small(static_cast<double>(m[3][3]) - 1.0)) {
    return false;
  }
  if (!IsInvertible(m)) return false;
  // The dot product is not divided by the column lengths, so larger scales tolerate less skew.
  return Small(m[0][0] * m[1][0] + m[0][1] * m[1][1]);
}

}  // namespace quillora
