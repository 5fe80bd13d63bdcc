// The quantisation routines: the defining cases as one table, the 16-, 4-
// and 1-wide parts against the scalar model, the two per-channel layouts,
// and the ranges whose scale or offset is not usable as such.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/quantization.h"
#include "research/sorvik/learning/nelvo/testing/quantized_model.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::ModelDequantize;
using testing::ModelQuantize;

// Pins the 8-bit quantisation routines by hand-computed codes and by exact comparison with a
// scalar model. A value is scaled, rounded half away from zero and has the rounded offset of the
// range subtracted; dequantising multiplies the code by a step and adds the minimum. Output
// buffers carry a marker, 0xAB or 9, in places that must stay unwritten, so writing too far fails
// as surely as a wrong value. The comparisons are for equality, apart from one decimal constant,
// so a change in rounding or in the order of float operations shows up.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::nanf("");

// values[i] must quantise to codes[i] over [min, max], so both lists need the same length.
struct QuantizeCase {
  float min, max;
  std::vector<float> values;
  std::vector<uint8_t> codes;
};

TEST(QuantizationTest, DefiningCases) {
  // Take 0.5 over [-1, 1]: 0.5 * 127.49999 is about 63.75 and rounds to 64, and subtracting the
  // offset of -127 gives 191. Over [0, 6] the offset is 0 and 3 scales to just under 127.5, hence
  // 127 and not 128.
  const std::vector<QuantizeCase> cases = {
      {-1, 1, {-1, -0.5f, 0, 0.5f, 1}, {0, 63, 127, 191, 254}},  // the top is 254
      {0, 6, {0, 1, 2, 3, 6}, {0, 42, 85, 127, 255}},
      {0, 1, {0.5f, 1, 1.5f, 1e30f, -0.25f, -1e30f}, {127, 255, 255, 255, 0, 0}},
      // Mends: a width of 0 gives code 0 wherever the range lies; so does a
      // width too small for a float scale.
      {3, 3, {3, 2, 4, kNaN}, {0, 0, 0, 0}},
      {-2, -2, {-2, 5}, {0, 0}},
      {0, 0, {0, 1}, {0, 0}},
      {0, 1e-40f, {0, 1}, {0, 0}},
      // An offset far beyond the codes: the saturating lanes.
      {1e9f, 1e9f + 512, {1e9f, 1e9f + 256, 1e9f + 512, 0, kInf}, {0, 128, 255, 0, 255}},
      // NaN elements round to 0 before the offset: 0 - (-127) is 127.
      {-1, 1, {kNaN}, {127}},
  };
  for (const QuantizeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << "]");
    // One byte more than count, holding the marker that the expected vector gets as its last
    // element too.
    std::vector<uint8_t> got(c.values.size() + 1, 0xAB);
    QuantizeToUint8(got.data(), c.values.data(), static_cast<int32_t>(c.values.size()), c.min,
                    c.max, 256);
    std::vector<uint8_t> want = c.codes;
    want.push_back(0xAB);  // nothing past count
    EXPECT_EQ(got, want);
  }
  // The scale lies just under 255 / 2 = 127.5. That decides the offset: -127.49999 rounds to -127,
  // where an exact tie would go to -128. The top of the range then gets 127 + 127 = 254.
  EXPECT_EQ(QuantizationScale(-1, 1, 256), 127.49999f);
  EXPECT_EQ(RoundToInt32Saturated(QuantizationScale(-1, 1, 256) * -1.0f), -127);
}

TEST(QuantizationTest, DequantisingOverMinusOneToOne) {
  const uint8_t codes[3] = {0, 127, 255};
  float got[4] = {9, 9, 9, 9};
  DequantizeFromUint8(got, codes, 3, -1, 1, 256);
  EXPECT_EQ(1.0f / QuantizationScale(-1, 1, 256), 0.007843138f);
  EXPECT_EQ(got[0], -1.0f);
  EXPECT_NEAR(got[1], -0.0039215f, 5e-8f);  // printed to five digits
  // The product and the addition of the minimum are rounded once, together. Multiplying and adding
  // in two roundings may differ in the last bits, which this equality would catch.
  EXPECT_EQ(got[1], std::fma(127.0f, 0.007843138f, -1.0f));
  EXPECT_EQ(got[2], 1.0000001f);
  EXPECT_EQ(got[3], 9.0f);
  // min equal to max: every code stands for min.
  const uint8_t any[3] = {0, 100, 255};
  DequantizeFromUint8(got, any, 3, 2.5f, 2.5f, 256);
  EXPECT_EQ(std::vector<float>(got, got + 3), std::vector<float>(3, 2.5f));
}

TEST(QuantizationTest, CountZeroWritesNothing) {
  float x[1] = {0.5f};
  uint8_t q[1] = {0xAB};
  float y[1] = {9.0f};
  const std::vector<float> lo = {0}, hi = {1};
  // A negative count must behave as an empty one in all four routines, not turn into a huge
  // unsigned length.
  for (int32_t count : {0, -5}) {
    QuantizeToUint8(q, x, count, 0, 1, 256);
    QuantizeToUint8PerChannel(q, x, count, lo, hi, 256);
    DequantizeFromUint8(y, q, count, 0, 1, 256);
    DequantizeFromUint8PerChannel(y, q, count, lo, hi, 256);
  }
  EXPECT_EQ(q[0], 0xAB);
  EXPECT_EQ(y[0], 9.0f);
}

// Random values reaching past the range, a few exact grid points, and a
// NaN: every count from 0 to 40 crosses the 16-, 4- and 1-wide parts.
std::vector<float> MixedValues(int count, float min, float max, uint32_t seed) {
  std::mt19937 rng(seed);
  const float width = max - min;
  // A fifth of the width is added at both ends, so some values fall outside and have to be
  // clamped: for [0, 6] the draws run from -1.2 to 7.2.
  std::uniform_real_distribution<float> dist(min - 0.2f * width, max + 0.2f * width);
  std::vector<float> v(count);
  for (int i = 0; i < count; ++i) v[i] = dist(rng);
  // The fixed positions need enough elements: the NaN appears from count 6, the exact minimum from
  // 8 and the exact maximum from 10.
  if (count > 5) v[5] = kNaN;
  if (count > 7) v[7] = min;
  if (count > 9) v[9] = max;
  return v;
}

TEST(QuantizationTest, EveryWidthPartEqualsTheScalarModel) {
  const float ranges[][2] = {{-1, 1}, {0, 6}, {-3.7f, 0.2f}, {0.1f, 0.3f}, {-100, 20000}};
  for (const auto& r : ranges) {
    // 39, for example, splits into two blocks of 16, one of 4 and three single elements, so one
    // call uses all the widths.
    for (int count = 0; count <= 40; ++count) {
      SCOPED_TRACE(::testing::Message() << "[" << r[0] << ", " << r[1] << "] count " << count);
      const std::vector<float> x = MixedValues(count, r[0], r[1], count * 7 + 1);
      std::vector<uint8_t> q(count + 1, 0xAB);
      QuantizeToUint8(q.data(), x.data(), count, r[0], r[1], 256);
      for (int i = 0; i < count; ++i) ASSERT_EQ(q[i], ModelQuantize(x[i], r[0], r[1])) << i;
      ASSERT_EQ(q[count], 0xAB);

      std::vector<float> y(count + 1, 9.0f);
      // The codes just checked are the input here, so each count tests both directions.
      DequantizeFromUint8(y.data(), q.data(), count, r[0], r[1], 256);
      for (int i = 0; i < count; ++i) ASSERT_EQ(y[i], ModelDequantize(q[i], r[0], r[1])) << i;
      ASSERT_EQ(y[count], 9.0f);
    }
  }
}

// The quantiser takes channels as consecutive blocks. Ten elements over three channels give 10 / 3
// = 3 each, so element i belongs to channel i / 3 and the tenth is left alone. With no channels at
// all nothing is written.
TEST(QuantizationTest, BlockedChannelsLeaveTheTrailingElement) {
  const std::vector<float> lo = {0, -1, 10}, hi = {1, 1, 20};
  std::vector<float> x(10);
  for (int i = 0; i < 10; ++i) x[i] = 0.1f * i + (i >= 6 ? 12 : 0);
  std::vector<uint8_t> q(10, 0xAB);
  QuantizeToUint8PerChannel(q.data(), x.data(), 10, lo, hi, 256);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(q[i], ModelQuantize(x[i], lo[i / 3], hi[i / 3])) << i;
  EXPECT_EQ(q[9], 0xAB);
  std::vector<uint8_t> untouched(4, 0xAB);
  QuantizeToUint8PerChannel(untouched.data(), x.data(), 4, {}, {}, 256);
  EXPECT_EQ(untouched, std::vector<uint8_t>(4, 0xAB));
}

// The dequantiser takes channels as interleaved, element i belonging to channel i % 3. Ten
// elements hold three whole rows, so y[9] keeps its marker. A buffer laid out for the per-channel
// quantiser is therefore not in the order this routine reads.
TEST(QuantizationTest, InterleavedChannelsWriteWholeRows) {
  const std::vector<float> lo = {0, -1, 10}, hi = {1, 1, 20};
  std::vector<uint8_t> q(10);
  for (int i = 0; i < 10; ++i) q[i] = static_cast<uint8_t>(i * 25);
  std::vector<float> y(10, 9.0f);
  DequantizeFromUint8PerChannel(y.data(), q.data(), 10, lo, hi, 256);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(y[i], ModelDequantize(q[i], lo[i % 3], hi[i % 3])) << i;
  EXPECT_EQ(y[9], 9.0f);
  std::vector<float> untouched(4, 9.0f);
  DequantizeFromUint8PerChannel(untouched.data(), q.data(), 4, {}, {}, 256);
  EXPECT_EQ(untouched, std::vector<float>(4, 9.0f));
}

TEST(QuantizationTest, RoundingSaturatesAndTiesGoAwayFromZero) {
  struct Case {
    float in;
    int32_t out;
  };
  // 0.49999997 catches rounding done by adding 0.5 and truncating, since that float sum is already
  // 1. 2147483520 is the largest float below 2^31 and must pass through without saturating.
  const Case cases[] = {{2.5f, 3},         {-2.5f, -3},       {0.49999997f, 0}, {-0.5f, -1},
                        {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {kInf, INT32_MAX}, {-kInf, INT32_MIN},
                        {kNaN, 0},         {2147483520.0f, 2147483520}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInt32Saturated(c.in), c.out) << c.in;
}

// Two minima with one maximum must stop the program in both directions.
TEST(QuantizationDeathTest, ChannelsNeedTheirMaxima) {
  float x[2] = {0, 1};
  uint8_t q[2];
  EXPECT_DEATH(QuantizeToUint8PerChannel(q, x, 2, {0, 0}, {1}, 256), "A channel without its maximum");
  EXPECT_DEATH(DequantizeFromUint8PerChannel(x, q, 2, {0, 0}, {1}, 256),
               "A channel without its maximum");
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik
