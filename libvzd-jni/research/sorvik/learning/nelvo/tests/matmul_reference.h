// References for the float matrix products, written from their definitions:
// operand records, random operands in a buffer whose 16-byte alignment the test chooses, a
// product in double precision with the error bound of a float product, and
// a scalar model of the plain modes' summation order.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TESTS_MATMUL_REFERENCE_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TESTS_MATMUL_REFERENCE_H_

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/matmul.h"

namespace sorvik {
namespace nelvo {
namespace testing {

// The record of a float matrix of `rows` rows of `cols` elements.
inline MatMulOperand Operand(int rows, int cols, float* data) {
  MatMulOperand operand;
  operand.rows = rows;
  operand.cols = cols;
  operand.data = data;
  return operand;
}

// `count` floats starting `offset` floats after a 16-byte boundary.
class AlignedFloats {
 public:
  AlignedFloats(int64_t count, int offset) : storage_(static_cast<size_t>(count) + 8) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(storage_.data());
    const uintptr_t aligned = (base + 15) & ~static_cast<uintptr_t>(15);
    data_ = reinterpret_cast<float*>(aligned) + offset;
  }
  float* data() { return data_; }
  float& operator[](int64_t i) { return data_[i]; }

 private:
  std::vector<float> storage_;
  float* data_;
};

inline void FillRandom(float* values, int64_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
  for (int64_t i = 0; i < count; ++i) values[i] = dist(rng);
}

// Each C element against the double product, within 4 k eps sum|a||b|.
inline void ExpectNearDoubleProduct(const float* a, const float* b, const float* c, int m, int n,
                                    int k) {
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < n; ++j) {
      double exact = 0.0, magnitude = 0.0;
      for (int l = 0; l < k; ++l) {
        exact += static_cast<double>(a[i * k + l]) * b[j * k + l];
        magnitude += std::fabs(static_cast<double>(a[i * k + l]) * b[j * k + l]);
      }
      const double bound = 4.0 * k * FLT_EPSILON * magnitude;
      ASSERT_LE(std::fabs(c[i * n + j] - exact), bound) << "C(" << i << ", " << j << ")";
    }
  }
}

// One element of the plain modes: `head` elements (a product, then fused
// steps), four interleaved fused sums while four remain, the sums joined as
// (s0 + s1) + (s2 + s3) onto the head, then fused steps for the rest.
inline float PlainModelDot(const float* a, const float* b, int k, int head) {
  float total = 0.0f;
  if (head > 0) {
    total = a[0] * b[0];
    for (int l = 1; l < head; ++l) total = std::fma(a[l], b[l], total);
  }
  float s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const int quads = (k - head) / 4;
  for (int q = 0; q < quads; ++q) {
    for (int r = 0; r < 4; ++r) {
      const int l = head + 4 * q + r;
      s[r] = std::fma(a[l], b[l], s[r]);
    }
  }
  total = total + ((s[0] + s[1]) + (s[2] + s[3]));
  for (int l = head + 4 * quads; l < k; ++l) total = std::fma(a[l], b[l], total);
  return total;
}

// The plain modes' product when B starts `b_offset` floats after a 16-byte
// boundary: row j's head reaches the boundary after the row's own start.
inline std::vector<float> PlainModelProduct(const float* a, const float* b, int m, int n, int k,
                                            int b_offset) {
  std::vector<float> c(static_cast<size_t>(m) * n, 0.0f);
  if (k <= 0) return c;
  for (int j = 0; j < n; ++j) {
    const int misaligned = (b_offset + j * k) % 4;
    const int head = k < 6 ? k : (4 - misaligned) % 4;
    for (int i = 0; i < m; ++i) c[i * n + j] = PlainModelDot(a + i * k, b + j * k, k, head);
  }
  return c;
}

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TESTS_MATMUL_REFERENCE_H_
