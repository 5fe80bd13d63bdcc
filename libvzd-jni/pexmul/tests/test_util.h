// Shared fixtures of the pexmul tests: random operands and the naive
// 64-bit reference of the product.
#ifndef PEXMUL_TESTS_TEST_UTIL_H_
#define PEXMUL_TESTS_TEST_UTIL_H_

#include <cstdint>
#include <random>
#include <vector>

namespace pexmul_test {

// Why the tests of the AVX-512 VNNI path skip on a machine that cannot run it.
inline constexpr char kNoAvx512Vnni[] =
    "this processor lacks AVX-512 F, BW, VL or VNNI, or the system does not save their "
    "registers: the avx512vnni path cannot run here";

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int lo = 0, int hi = 255) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> dist(lo, hi);
  std::vector<uint8_t> v(n);
  for (auto& x : v) x = static_cast<uint8_t>(dist(rng));
  return v;
}

// Divides by 2^shift rounding to nearest, ties away from zero, written
// independently of the library: truncate, then correct by the remainder.
inline int64_t RoundShiftReference(int64_t y, int shift) {
  if (shift == 0) return y;
  const int64_t divisor = int64_t{1} << shift;
  int64_t q = y / divisor;
  const int64_t r = y % divisor;
  if (2 * (r < 0 ? -r : r) >= divisor) q += (y < 0 ? -1 : 1);
  return q;
}

// The result byte of one element from its exact sum of offset products:
// the sum wraps to 32 bits, so does adding the stage offset, the product
// with the multiplier is exact, then rounding and clamping.
inline uint8_t ReferenceOutput(int64_t exact_sum, int32_t offset, int32_t multiplier, int shift) {
  const int32_t acc = static_cast<int32_t>(static_cast<uint32_t>(exact_sum));
  const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(acc) + static_cast<uint32_t>(offset));
  const int64_t z = RoundShiftReference(int64_t{x} * multiplier, shift);
  return static_cast<uint8_t>(z < 0 ? 0 : z > 255 ? 255 : z);
}

// A logical matrix of bytes, stored in either order with padding beyond
// the extent so that strides larger than the extent are exercised.
struct Stored {
  std::vector<uint8_t> bytes;
  int32_t stride;
};

inline Stored Store(const std::vector<uint8_t>& logical_rowmajor, int32_t rows, int32_t cols,
                    bool row_major, int32_t pad) {
  Stored s;
  s.stride = (row_major ? cols : rows) + pad;
  const int64_t lines = row_major ? rows : cols;
  s.bytes.assign(static_cast<size_t>(std::max<int64_t>(lines * s.stride, 1)), 0xA5);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      const int64_t at = row_major ? int64_t{r} * s.stride + c : r + int64_t{c} * s.stride;
      s.bytes[at] = logical_rowmajor[int64_t{r} * cols + c];
    }
  }
  return s;
}

inline uint8_t Load(const std::vector<uint8_t>& bytes, int32_t stride, bool row_major, int32_t r,
                    int32_t c) {
  return row_major ? bytes[int64_t{r} * stride + c] : bytes[r + int64_t{c} * stride];
}

// Exact sums of (A + a_offset)(B + b_offset) for logical row-major A (m x k)
// and B (k x n), result row-major m x n, with a per-row A offset.
inline std::vector<int64_t> ExactSums(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                      int32_t m, int32_t n, int32_t k,
                                      const std::vector<int32_t>& a_offsets, int32_t b_offset) {
  std::vector<int64_t> out(static_cast<size_t>(m) * n);
  for (int32_t r = 0; r < m; ++r) {
    for (int32_t c = 0; c < n; ++c) {
      int64_t sum = 0;
      for (int32_t d = 0; d < k; ++d) {
        sum += (int64_t{a[int64_t{r} * k + d]} + a_offsets[r]) *
               (int64_t{b[int64_t{d} * n + c]} + b_offset);
      }
      out[int64_t{r} * n + c] = sum;
    }
  }
  return out;
}

}  // namespace pexmul_test

#endif  // PEXMUL_TESTS_TEST_UTIL_H_
