// Interpolation between two values of one type by a curve's output t, which
// is not clamped again: a + (b - a) t per component (per matrix entry, with
// no decomposition), and per stored corner for rects.
#ifndef ENGINE_UTIL_ANIMATION_INTERPOLATOR_H_
#define ENGINE_UTIL_ANIMATION_INTERPOLATOR_H_

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/types/rect.h"

namespace quillora {

template <typename T>
class Interpolator {
 public:
  virtual ~Interpolator() = default;
  virtual T Interpolate(const T& from, const T& to, float t) const;
};

template <>
float Interpolator<float>::Interpolate(const float& from, const float& to, float t) const;
template <>
glm::vec4 Interpolator<glm::vec4>::Interpolate(const glm::vec4& from, const glm::vec4& to,
                                               float t) const;
template <>
glm::mat4 Interpolator<glm::mat4>::Interpolate(const glm::mat4& from, const glm::mat4& to,
                                               float t) const;
template <>
rect Interpolator<rect>::Interpolate(const rect& from, const rect& to, float t) const;

extern template class Interpolator<float>;
extern template class Interpolator<glm::vec4>;
extern template class Interpolator<glm::mat4>;
extern template class Interpolator<rect>;

}  // namespace quillora

#endif  // ENGINE_UTIL_ANIMATION_INTERPOLATOR_H_
