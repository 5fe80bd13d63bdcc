#include "pexmul/x86.h"

#include "pexmul/kernel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pexmul {
namespace x86 {

#if defined(__x86_64__)

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

namespace {

// Within each 8-byte cell [w0d0 w1d0 w2d0 w3d0 w0d1 w1d1 w2d1 w3d1], brings
// the two depths of every width line together: [w0d0 w0d1 w1d0 w1d1 ...].
__attribute__((target("avx2"))) inline __m128i PairUpCells(__m128i cells) {
  const __m128i order = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  return _mm_shuffle_epi8(cells, order);
}

}  // namespace

// Accumulators: rows 0-7 of each column in one register (8 of them) and
// rows 8-11 of two neighbouring columns in one register (4 of them).
__attribute__((target("avx2"))) void Kernel12x8Avx2(int32_t* dst, int64_t dst_col_stride,
                                                    const uint8_t* lhs, const uint8_t* rhs,
                                                    int64_t start_depth, int64_t run_depth) {
  __m256i top[8];
  __m256i bottom[4];
  for (auto& a : top) a = _mm256_setzero_si256();
  for (auto& a : bottom) a = _mm256_setzero_si256();
  for (int64_t d = 0; d < run_depth; d += 2) {
    const __m256i rows0to7 = _mm256_cvtepu8_epi16(
        PairUpCells(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lhs))));
    const __m128i rows8to11 = _mm_cvtepu8_epi16(
        PairUpCells(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lhs + 16))));
    const __m256i rows8to11_twice = _mm256_broadcastsi128_si256(rows8to11);
    // Column j's depth pair is 32-bit lane j.
    const __m256i cols = _mm256_cvtepu8_epi16(
        PairUpCells(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rhs))));
    for (int j = 0; j < 8; ++j) {
      const __m256i b = _mm256_permutevar8x32_epi32(cols, _mm256_set1_epi32(j));
      top[j] = _mm256_add_epi32(top[j], _mm256_madd_epi16(rows0to7, b));
    }
    for (int j = 0; j < 4; ++j) {
      const __m256i b = _mm256_permutevar8x32_epi32(
          cols, _mm256_setr_epi32(2 * j, 2 * j, 2 * j, 2 * j, 2 * j + 1, 2 * j + 1, 2 * j + 1,
                                  2 * j + 1));
      bottom[j] = _mm256_add_epi32(bottom[j], _mm256_madd_epi16(rows8to11_twice, b));
    }
    lhs += 24;
    rhs += 16;
  }
  for (int j = 0; j < 8; ++j) {
    int32_t* out = dst + j * dst_col_stride;
    __m256i t = top[j];
    __m128i b = (j & 1) ? _mm256_extracti128_si256(bottom[j / 2], 1)
                        : _mm256_castsi256_si128(bottom[j / 2]);
    if (start_depth != 0) {
      t = _mm256_add_epi32(t, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out)));
      b = _mm_add_epi32(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + 8)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), t);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), b);
  }
}

__attribute__((target("avx2"))) void Kernel12x1Avx2(int32_t* dst, const uint8_t* lhs,
                                                    const uint8_t* rhs, int64_t start_depth,
                                                    int64_t run_depth) {
  __m256i top = _mm256_setzero_si256();
  __m128i bottom = _mm_setzero_si128();
  for (int64_t d = 0; d < run_depth; d += 2) {
    const __m256i rows0to7 = _mm256_cvtepu8_epi16(
        PairUpCells(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lhs))));
    const __m128i rows8to11 = _mm_cvtepu8_epi16(
        PairUpCells(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lhs + 16))));
    const int32_t pair = rhs[0] | (rhs[1] << 16);
    top = _mm256_add_epi32(top, _mm256_madd_epi16(rows0to7, _mm256_set1_epi32(pair)));
    bottom = _mm_add_epi32(bottom, _mm_madd_epi16(rows8to11, _mm_set1_epi32(pair)));
    lhs += 24;
    rhs += 2;
  }
  if (start_depth != 0) {
    top = _mm256_add_epi32(top, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst)));
    bottom = _mm_add_epi32(bottom, _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 8)));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), top);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), bottom);
}

#else  // not x86-64: never selected; the portable bodies keep the contract.

bool HasAvx2() { return false; }

void Kernel12x8Avx2(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs, const uint8_t* rhs,
                    int64_t start_depth, int64_t run_depth) {
  PortableKernel12x8(dst, dst_col_stride, lhs, rhs, start_depth, run_depth);
}

void Kernel12x1Avx2(int32_t* dst, const uint8_t* lhs, const uint8_t* rhs, int64_t start_depth,
                    int64_t run_depth) {
  PortableKernel12x1(dst, lhs, rhs, start_depth, run_depth);
}

#endif

}  // namespace x86
}  // namespace pexmul
