// Validity tests of the 4x4 matrices that elements carry.
#ifndef ENGINE_UTIL_MATH_ELEMENT_TRANSFORM_H_
#define ENGINE_UTIL_MATH_ELEMENT_TRANSFORM_H_

#include <glm/mat4x4.hpp>

namespace quillora {

// True when the 4x4 determinant (single precision) is neither 0 nor NaN.
bool IsInvertible(const glm::mat4& m);

// True for a 2-D similarity-like transform: no z part and no perspective,
// unit m[2][2] and m[3][3], invertible, and perpendicular first two columns
// (no shear). Each test is a strict comparison against 0.0001; NaN fails.
bool IsValidElementTransform(const glm::mat4& m);

}  // namespace quillora

#endif  // ENGINE_UTIL_MATH_ELEMENT_TRANSFORM_H_
