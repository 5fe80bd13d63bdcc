/*
 * Checks the numeric helpers with tables of inputs and results. The packed formats are tested by a
 * round trip and also by the word itself, since a round trip alone would not notice a layout
 * changed on both sides. Packed results are compared exactly, angles with a tolerance.
 */
#include "engine/util/math/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillora {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(NumericsTest, ClampToRangeAndFract) {
  EXPECT_EQ(ClampToRange(10, 5), 5);
  EXPECT_EQ(ClampToRange(10, 11), 10);
  EXPECT_EQ(ClampToRange(10, -1), 0);
  EXPECT_EQ(ClampToRange(10, kNaN), 10);
  EXPECT_EQ(Fract(2.25f), 0.25f);
  EXPECT_EQ(Fract(-2.25f), -0.25f);  // fmodf keeps the sign
}

TEST(NumericsTest, Position12) {
  struct Row {
    glm::vec2 in;
    glm::vec2 out;
  };
  // The rows cover both axes at their limits, clamping on either side, and rounding: 2.5 must
  // become 3, which rounding halves to even would not give. NaN packs as the maximum.
  const Row rows[] = {
      {{4095, 0}, {4095, 0}},  {{0, 4095}, {0, 4095}},   {{5000, -3}, {4095, 0}},
      {{1.5f, 2.5f}, {2, 3}},  {{1.49f, 2.51f}, {1, 3}}, {{4095, 4095}, {4095, 4095}},
      {{kNaN, 7}, {4095, 7}},  {{0, 0}, {0, 0}},
  };
  for (const Row& row : rows) {
    const glm::vec2 back = UnpackPosition12(PackPosition12(row.in));
    EXPECT_EQ(back, row.out) << row.in.x << ", " << row.in.y;
  }
  // The word itself: X << 12 | Y scaled by 2^-24.
  EXPECT_EQ(PackPosition12({1, 2}), static_cast<float>((1 << 12 | 2) / 16777216.0));
  // All 24 bits set is the largest word and still below 1. Were it rounded up to 1, Fract would
  // turn it into 0.
  EXPECT_EQ(PackPosition12({4095, 4095}), static_cast<float>(16777215 / 16777216.0));
}

TEST(NumericsTest, PositionColor) {
  const PositionColor white = UnpackPositionColor(PackPositionColor({1, 1, 1, 1}, {2047, 2047}));
  EXPECT_EQ(white.color, glm::vec4(1, 1, 1, 1));
  EXPECT_EQ(white.position, glm::vec2(2047, 2047));

  // Halves fall between two steps and round up: 0.5 * 63 = 31.5 is stored as 32, 0.5 * 127 = 63.5
  // as 64. So 0.5 does not come back as exactly 0.5.
  const PositionColor half =
      UnpackPositionColor(PackPositionColor({0.5f, 0.5f, 0.5f, 0.5f}, {3000, -5}));
  EXPECT_EQ(half.color.r, 32.0f / 63.0f);
  EXPECT_EQ(half.color.g, 64.0f / 127.0f);
  EXPECT_EQ(half.color.b, 32.0f / 63.0f);
  EXPECT_EQ(half.color.a, 64.0f / 127.0f);
  EXPECT_EQ(half.position, glm::vec2(2047, 0));

  // Channels stay apart: each lands in its own bits.
  const PositionColor mixed =
      UnpackPositionColor(PackPositionColor({1.0f, 0.0f, 0.0f, 1.0f / 127.0f}, {5, 1000}));
  EXPECT_EQ(mixed.color, glm::vec4(1, 0, 0, 1.0f / 127.0f));
  EXPECT_EQ(mixed.position, glm::vec2(5, 1000));
  // Red 63 and alpha 1 share the first word with x; green and blue are 0, so the second holds only
  // y.
  const glm::vec2 words = PackPositionColor({1.0f, 0.0f, 0.0f, 1.0f / 127.0f}, {5, 1000});
  EXPECT_EQ(words.x, static_cast<float>((5 << 13 | 1 << 6 | 63) / 16777216.0));
  EXPECT_EQ(words.y, static_cast<float>((1000 << 13) / 16777216.0));
}

TEST(NumericsTest, NormalizeAngleRange) {
  const float pi = static_cast<float>(M_PI);
  const float two_pi = static_cast<float>(2 * M_PI);
  struct Row {
    float first, second;
    bool decreasing;
    float want_first, want_second;
  };
  // In the third row 7 wraps to 0.717, already below 1, so no turn is added. In the last, the
  // angles wrap to 5.283 and 1.150, and the second gains a turn to reach 7.434.
  const Row rows[] = {
      {-pi / 2, pi / 2, false, 3 * pi / 2, 5 * pi / 2},
      {-pi / 2, pi / 2, true, 3 * pi / 2, pi / 2},
      {7, 1, false, 7 - two_pi, 1},
      {1, 2, true, 1 + two_pi, 2},
      {1, 7, true, 1, 7 - two_pi},
      {0, 0, false, 0, 0},
      {-3 * two_pi - 1, 20, false, two_pi - 1, 20 - 2 * two_pi},
  };
  for (const Row& row : rows) {
    float first = row.first, second = row.second;
    NormalizeAngleRange(&first, &second, row.decreasing);
    EXPECT_NEAR(first, row.want_first, 1e-5) << row.first << ", " << row.second;
    EXPECT_NEAR(second, row.want_second, 1e-5) << row.first << ", " << row.second;
  }
}

}  // namespace
}  // namespace quillora
