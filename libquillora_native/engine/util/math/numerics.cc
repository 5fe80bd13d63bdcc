/*
 * Packs coordinates and colors into the fraction of a float, takes them apart again, and orders
 * angle pairs. Packing quantizes each value to an integer of fixed width, joins these by shifts
 * and scales by 2^-24. Unpacking reverses this with multiplications by powers of two, which are
 * exact in float.
 */
#include "engine/util/math/numerics.h"

#include <cmath>
#include <cstdint>

namespace quillora {
namespace {

constexpr double kWordScale = 1.0 / 16777216.0;  // 2^-24
constexpr double kTwoPi = 6.283185307179586;

// Rounded to nearest, halves away from zero, then clamped into [0, max].
uint32_t Quantize(float v, float max) {
  // The clamp keeps a large value out of its neighbor's bits and makes the cast defined for NaN
  // and negatives.
  return static_cast<uint32_t>(ClampToRange(max, std::round(v)));
}

float Word(uint32_t bits) { return static_cast<float>(static_cast<double>(bits) * kWordScale); }

double WrapAngle(double w) {
  // Adds at least one whole turn, so fmod sees a positive value: -1 gains two turns, 11.57, and
  // wraps to 5.28.
  if (w < 0.0) w += std::ceil(-w / kTwoPi + 1.0) * kTwoPi;
  return std::fmod(w, kTwoPi);
}

}  // namespace

float ClampToRange(float max, float v) {
  // Written so that a NaN v fails the first test and becomes max.
  const float limited = v <= max ? v : max;
  return limited >= 0.0f ? limited : 0.0f;
}

float Fract(float v) { return std::fmod(v, 1.0f); }

float PackPosition12(glm::vec2 p) {
  return Word((Quantize(p.x, 4095.0f) << 12) | Quantize(p.y, 4095.0f));
}

glm::vec2 UnpackPosition12(float f) {
  // Times 4096, X is the integer part and Y / 4096 the fraction: the word of (1, 2) becomes 4098 /
  // 4096, giving 1 and 2.
  return {std::floor(Fract(f) * 4096.0f), Fract(f * 4096.0f) * 4096.0f};
}

glm::vec2 PackPositionColor(glm::vec4 c, glm::vec2 p) {
  const uint32_t x = Quantize(p.x, 2047.0f);
  const uint32_t y = Quantize(p.y, 2047.0f);
  const uint32_t r = Quantize(c.r * 63.0f, 63.0f);
  const uint32_t g = Quantize(c.g * 127.0f, 127.0f);
  const uint32_t b = Quantize(c.b * 63.0f, 63.0f);
  const uint32_t a = Quantize(c.a * 127.0f, 127.0f);
  return {Word((x << 13) | (a << 6) | r), Word((y << 13) | (g << 6) | b)};
}

PositionColor UnpackPositionColor(glm::vec2 w) {
  const auto position = [](float f) { return std::floor(Fract(f) * 2048.0f); };
  // Drops the 11 position bits, then keeps the top 7 of the 13 left.
  const auto seven_bits = [](float f) { return std::floor(Fract(f * 2048.0f) * 128.0f) / 127.0f; };
  const auto six_bits = [](float f) { return std::floor(Fract(f * 262144.0f) * 64.0f) / 63.0f; };
  PositionColor out;
  out.position = {position(w.x), position(w.y)};
  out.color = {six_bits(w.x), seven_bits(w.y), six_bits(w.y), seven_bits(w.x)};
  return out;
}

void NormalizeAngleRange(float* first, float* second, bool decreasing) {
  double a = WrapAngle(*first);
  double b = WrapAngle(*second);
  if (decreasing && a < b) a += kTwoPi;
  if (!decreasing && a > b) b += kTwoPi;
  *first = static_cast<float>(a);
  *second = static_cast<float>(b);
}

}  // namespace quillora
