/*
 * Converts colours between float channels, packed 32-bit words and HSV. Packing sends each channel
 * through ColorByteFromUnit, which clamps before truncating, so out-of-range and NaN channels
 * still yield a byte from 0 to 255. The HSV pair leans on FlooredMod to bring negative angles into
 * range.
 */
#include "engine/colors/colors.h"

#include <algorithm>
#include <cmath>

#include <glm/vec3.hpp>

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
  // Truncation, not rounding: 0.5 over 0..255 gives 127.5 and so 127.
  return static_cast<int>(static_cast<float>(lo) + static_cast<float>(hi - lo) * clamped);
}

float FlooredMod(float a, float b) { return a - b * std::floor(a / b); }

glm::vec4 RGBtoHSV(glm::vec4 rgba) {
  const float r = std::isnan(rgba.r) ? 0 : rgba.r;
  const float g = std::isnan(rgba.g) ? 0 : rgba.g;
  const float b = std::isnan(rgba.b) ? 0 : rgba.b;
  const float max = std::max(r, std::max(g, b));
  const float min = std::min(r, std::min(g, b));
  const float c = max - min;
  float h = 0;
  // Greys have no hue and would divide by zero here, so hue stays 0; saturation is 0 for the same
  // reason.
  if (c != 0) {
    if (max == r) {
      // The quotient is negative when blue exceeds green: {1, 0, 0.5} gives -0.5, wrapped to 5.5,
      // hence hue 11/12.
      h = FlooredMod((g - b) / c, 6);
    } else if (max == g) {
      h = (b - r) / c + 2;
    } else {
      h = (r - g) / c + 4;
    }
  }
  return {h * 60 / 360, c == 0 ? 0 : c / max, max, rgba.a};
}

glm::vec4 HSVtoRGB(glm::vec4 hsva) {
  // Whole turns drop out, so 1.25 acts as 0.25: k is 1.5, the second sector.
  const float k = FlooredMod(hsva.x, 1) * 360 / 60;
  const float c = hsva.y * hsva.z;
  const float x = c * (1 - std::fabs(FlooredMod(k, 2) - 1));
  glm::vec3 rgb;
  if (k < 1) {
    rgb = {c, x, 0};
  } else if (k < 2) {
    rgb = {x, c, 0};
  } else if (k < 3) {
    rgb = {0, c, x};
  } else if (k < 4) {
    rgb = {0, x, c};
  } else if (k < 5) {
    rgb = {x, 0, c};
  } else {
    rgb = {c, 0, x};
  }
  // Lifts all channels by the same amount so that the largest equals the value.
  rgb += hsva.z - c;
  return {rgb, hsva.w};
}

}  // namespace quillora
