/*
 * Computes 8-bit quantisation and matrix products step by step for comparison with other
 * implementations. Floats become codes through ModelScale and ModelQuantize; the range ends become
 * integer offsets, a multiplier and a shift; OffsetSum and ModelRequantize then turn codes into
 * result codes. The order of the float operations is part of the result, since each one rounds, so
 * rearranging a formula can change a code.
 */
#include "research/sorvik/learning/nelvo/testing/quantized_model.h"

#include <cmath>

namespace sorvik {
namespace nelvo {
namespace testing {

// The inverse of the step between codes: levels - 1 steps span the range, so -1..3 with 256 levels
// gives about 63.75. An empty range divides by zero and gives a scale that is not finite.
float ModelScale(float min, float max, int32_t levels) {
  const float l = static_cast<float>(levels);
  const float r = l / (l - 1.0f);
  const float s = (max - min) * r;
  return l / s;
}

int32_t ModelRound(float value) {
  if (std::isnan(value)) return 0;
  // In double both int32 bounds are exact, which they are not in float, so the comparisons below
  // are precise.
  const double rounded = std::round(static_cast<double>(value));
  if (rounded > 2147483647.0) return INT32_MAX;
  if (rounded < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

// Over -1..3 the offset is round(-63.75) = -64. For x = 0.5, y is 31.875, t is 32.375 and
// truncates to 32, and the code is 32 + 64 = 96. A NaN x passes both range comparisons unchanged
// and ends as the code -offset, limited to 0..255.
uint8_t ModelQuantize(float x, float min, float max, int32_t levels) {
  const float scale = ModelScale(min, max, levels);
  if (!std::isfinite(scale)) return 0;
  const int64_t offset = ModelRound(scale * min);
  if (x < min) x = min;
  if (x > max) x = max;
  const float y = x * scale;
  float t = y + 0.5f;
  // Makes the added half -0.5 for negative y, so that truncation rounds to nearest on both sides
  // of zero.
  if (y < 0.0f) t = t + -1.0f;
  // Truncation toward zero, saturating, NaN to 0.
  int64_t truncated = 0;
  if (!std::isnan(t)) {
    const double d = std::trunc(static_cast<double>(t));
    truncated = d > 2147483647.0 ? INT32_MAX : d < -2147483648.0 ? INT32_MIN : static_cast<int64_t>(d);
  }
  const int64_t code = truncated - offset;
  return static_cast<uint8_t>(code < 0 ? 0 : code > 255 ? 255 : code);
}

float ModelDequantize(uint8_t q, float min, float max, int32_t levels) {
  const float step = 1.0f / ModelScale(min, max, levels);
  return std::fma(static_cast<float>(q), step, min);
}

std::vector<uint8_t> ModelQuantizeAll(const std::vector<float>& x, float min, float max) {
  std::vector<uint8_t> q;
  for (float v : x) q.push_back(ModelQuantize(v, min, max));
  return q;
}

std::vector<float> ModelDequantizeAll(const std::vector<uint8_t>& q, float min, float max) {
  std::vector<float> x;
  for (uint8_t v : q) x.push_back(ModelDequantize(v, min, max));
  return x;
}

// The rounded position of zero in codes, negated: -64 for -1..3. Adding it to a code gives a
// signed multiple of the step.
int32_t ModelOperandOffset(float lo, float hi) {
  const float w = hi - lo;
  return ModelRound(lo * 256.0f / (w * 1.0039216f));
}

namespace {

// -round(c_min / s), held at INT32_MAX where round gives INT32_MIN.
int32_t ModelResultOffset(float c_min, float s) {
  // Negated in 64 bits because -INT32_MIN does not fit in int32.
  const int64_t negated = -int64_t{ModelRound(c_min / s)};
  return negated > INT32_MAX ? INT32_MAX : static_cast<int32_t>(negated);
}

}  // namespace

ModelParameters ModelGemmParameters(float a_min, float a_max, float b_min, float b_max,
                                    float c_min, float c_max) {
  // The real value of one unit in the integer sum, a step of A times a step of B.
  const float s = ((a_max - a_min) * 1.5378702e-5f) * (b_max - b_min);
  ModelParameters p;
  p.a_offset = ModelOperandOffset(a_min, a_max);
  p.b_offset = ModelOperandOffset(b_min, b_max);
  p.result_offset = ModelResultOffset(c_min, s);
  // The ratio of s to C's step in fixed point with 21 fraction bits, matching result_shift. With
  // all three ranges of width 1 it is 8224; a sum of 255 * 255 then gives 65025 * 8224 / 2^21,
  // about 254.996, and so code 255.
  p.result_multiplier = ModelRound((s * 255.0f / (c_max - c_min)) * 2097152.0f);
  p.result_shift = 21;
  return p;
}

uint8_t ModelRequantize(int64_t sum, int32_t offset, int32_t multiplier, int32_t shift) {
  // The cast through uint32_t discards the high bits, giving the wrap of a 32-bit accumulator
  // without signed overflow.
  const int32_t wrapped = static_cast<int32_t>(static_cast<uint32_t>(sum + offset));
  const int64_t y = int64_t{wrapped} * multiplier;
  const int64_t half = shift == 0 ? 0 : int64_t{1} << (shift - 1);
  // Rounds the magnitude and restores the sign afterwards, since shifting a negative number would
  // round ties upwards: -5 with shift 1 gives -3, not -2.
  const int64_t magnitude = ((y < 0 ? -y : y) + half) >> shift;
  const int64_t z = y < 0 ? -magnitude : magnitude;
  return static_cast<uint8_t>(z < 0 ? 0 : z > 255 ? 255 : z);
}

namespace {

// Both operands are read along a row, so B is stored with one row per column of the result.
int64_t OffsetSum(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t i,
                  int32_t j, int32_t k, int32_t a_offset, int32_t b_offset) {
  int64_t sum = 0;
  for (int32_t l = 0; l < k; ++l) {
    sum += (int64_t{a[size_t(i) * k + l]} + a_offset) * (int64_t{b[size_t(j) * k + l]} + b_offset);
  }
  return sum;
}

}  // namespace

std::vector<uint8_t> ModelGemmUint8(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                    int32_t m, int32_t n, int32_t k, const ModelParameters& p) {
  std::vector<uint8_t> c(size_t(m) * n);
  for (int32_t i = 0; i < m; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      c[size_t(i) * n + j] = ModelRequantize(OffsetSum(a, b, i, j, k, p.a_offset, p.b_offset),
                                             p.result_offset, p.result_multiplier, p.result_shift);
    }
  }
  return c;
}

std::vector<uint8_t> ModelGemmPerRow(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                     int32_t m, int32_t n, int32_t k, float a_min, float a_max,
                                     const std::vector<float>& b_row_min,
                                     const std::vector<float>& b_row_max,
                                     const std::vector<float>& c_row_min,
                                     const std::vector<float>& c_row_max) {
  std::vector<uint8_t> c(size_t(m) * n);
  const int32_t a_offset = ModelOperandOffset(a_min, a_max);
  // Columns are the outer loop because B's offset, the result offset and the multiplier depend on
  // j alone. The factors of s are grouped differently from ModelGemmParameters, which can change
  // the last bit.
  for (int32_t j = 0; j < n; ++j) {
    const float s = (b_row_max[j] - b_row_min[j]) * ((a_max - a_min) * 1.5378702e-5f);
    const int32_t b_offset = ModelOperandOffset(b_row_min[j], b_row_max[j]);
    const int32_t offset = ModelResultOffset(c_row_min[j], s);
    const int32_t multiplier =
        ModelRound((s * 255.0f / (c_row_max[j] - c_row_min[j])) * 2097152.0f);
    for (int32_t i = 0; i < m; ++i) {
      c[size_t(i) * n + j] =
          ModelRequantize(OffsetSum(a, b, i, j, k, a_offset, b_offset), offset, multiplier, 21);
    }
  }
  return c;
}

std::vector<float> ModelGemmFromFloat(const std::vector<float>& a, const std::vector<float>& b,
                                      int32_t m, int32_t n, int32_t k, float a_min, float a_max,
                                      float b_min, float b_max, float c_min, float c_max) {
  // The parameters and the codes have to come from the same ranges, or the offsets would not
  // cancel the codes' zero points.
  const ModelParameters p = ModelGemmParameters(a_min, a_max, b_min, b_max, c_min, c_max);
  const std::vector<uint8_t> codes = ModelGemmUint8(ModelQuantizeAll(a, a_min, a_max),
                                                    ModelQuantizeAll(b, b_min, b_max), m, n, k, p);
  return ModelDequantizeAll(codes, c_min, c_max);
}

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik
