#include "engine/colors/colors.h"

#include <cmath>

namespace quillora {
namespace {

uint32_t Byte(float c) { return static_cast<uint32_t>(ColorByteFromUnit(0, 255, c)) & 0xffu; }

float Unit(uint32_t word, int shift) {
  return static_cast<float>((word >> shift) & 0xffu) / 255.0f;
}

}  // namespace

glm::vec4 ToPremultiplied(glm::vec4 c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

glm::vec4 FromPremultiplied(glm::vec4 c) { return {c.r / c.a, c.g / c.a, c.b / c.a, c.a}; }

glm::vec4 UnpackABGR(uint32_t w) { return {Unit(w, 0), Unit(w, 8), Unit(w, 16), Unit(w, 24)}; }
glm::vec4 UnpackARGB(uint32_t w) { return {Unit(w, 16), Unit(w, 8), Unit(w, 0), Unit(w, 24)}; }
glm::vec4 UnpackRGBA(uint32_t w) { return {Unit(w, 24), Unit(w, 16), Unit(w, 8), Unit(w, 0)}; }

uint32_t PackABGR(glm::vec4 c) {
  return Byte(c.a) << 24 | Byte(c.b) << 16 | Byte(c.g) << 8 | Byte(c.r);
}
uint32_t PackARGB(glm::vec4 c) {
  return Byte(c.a) << 24 | Byte(c.r) << 16 | Byte(c.g) << 8 | Byte(c.b);
}
uint32_t PackRGBA(glm::vec4 c) {
  return Byte(c.r) << 24 | Byte(c.g) << 16 | Byte(c.b) << 8 | Byte(c.a);
}

int ColorByteFromUnit(int lo, int hi, float x) {
  // Written so that NaN fails the first comparison and becomes 1.
  const float clamped = x <= 1.0f ? (x >= 0.0f ? x : 0.0f) : 1.0f;
  return static_cast<int>(static_cast<float>(lo) + static_cast<float>(hi - lo) * clamped);
}

float FlooredMod(float a, float b) { return a - b * std::floor(a / b); }

}  // namespace quillora
