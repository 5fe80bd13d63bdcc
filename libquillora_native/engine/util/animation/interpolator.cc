/*
 * Blends two values linearly, so a t outside 0 to 1 goes past the ends: floats 2 and 6 at t = 1.25
 * give 7.
 */
#include "engine/util/animation/interpolator.h"

#include "engine/scene/types/rect_functions.h"

namespace quillora {

template <>
float Interpolator<float>::Interpolate(const float& from, const float& to, float t) const {
  return from + (to - from) * t;
}

template <>
glm::vec4 Interpolator<glm::vec4>::Interpolate(const glm::vec4& from, const glm::vec4& to,
                                               float t) const {
  return from + (to - from) * t;
}

template <>
glm::mat4 Interpolator<glm::mat4>::Interpolate(const glm::mat4& from, const glm::mat4& to,
                                               float t) const {
  glm::mat4 result;
  for (int c = 0; c < 4; ++c) result[c] = from[c] + (to[c] - from[c]) * t;
  return result;
}

template <>
rect Interpolator<rect>::Interpolate(const rect& from, const rect& to, float t) const {
  return Lerp(from, to, t);
}

// The header declares these instantiations extern, so what the specializations leave over, such as
// each class's vtable, is emitted here. A new T needs a line in both places.
template class Interpolator<float>;
template class Interpolator<glm::vec4>;
template class Interpolator<glm::mat4>;
template class Interpolator<rect>;

}  // namespace quillora
