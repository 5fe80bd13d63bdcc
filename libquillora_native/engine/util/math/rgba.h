// Colors packed by the host as 0xRRGGBBAA words.
#ifndef ENGINE_UTIL_MATH_RGBA_H_
#define ENGINE_UTIL_MATH_RGBA_H_

#include <cstdint>

#include <glm/vec4.hpp>

namespace quillora {

// The four channels of `rgba` as straight (not premultiplied) values in [0, 1].
inline glm::vec4 UnpackRgba(uint32_t rgba) {
  return glm::vec4(static_cast<float>((rgba >> 24) & 0xFF), static_cast<float>((rgba >> 16) & 0xFF),
                   static_cast<float>((rgba >> 8) & 0xFF), static_cast<float>(rgba & 0xFF)) /
         255.0f;
}

// The color of `rgba` with red, green and blue multiplied by its alpha.
inline glm::vec4 PremultipliedRgba(uint32_t rgba) {
  const glm::vec4 c = UnpackRgba(rgba);
  return glm::vec4(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
}

}  // namespace quillora

#endif  // ENGINE_UTIL_MATH_RGBA_H_
