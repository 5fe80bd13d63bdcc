// The AVX-512 forms: the 48-row kernel over row quads with VPDPBUSD, the
// LHS widening it reads, and the 16-row unpack.
#include <algorithm>
#include <cstring>

#include "pexmul/output.h"
#include "pexmul/x86.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// GCC 12's AVX-512 intrinsics start some results from an undefined vector
// and then warn, once per use, that it may be used uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace pexmul {
namespace x86 {
namespace {

// Rows of group g (runs 4g .. 4g + 3) of a block of l2_width rows that holds
// `width` source rows: its runs' rows up to the source's last (positive
// for the groups the block's rows reach).
inline int32_t GroupRows(int32_t l2_width, int32_t width, int32_t g) {
  return std::min(std::min(48, l2_width - 48 * g), width - 48 * g);
}

}  // namespace

#if defined(__x86_64__)

#define PEXMUL_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vnni")))

namespace {

// Rows of the last vector of a group of `rows` (12 to 48) rows.
inline __mmask16 LastVectorMask(int32_t rows) {
  const int32_t left = rows - 16 * ((rows - 1) / 16);
  return static_cast<__mmask16>((1u << left) - 1);
}

// 16 values, those outside the mask 0 and not read.
PEXMUL_AVX512 inline __m512i Load16(__mmask16 mask, const int32_t* p, int32_t r) {
  return mask == 0xffff ? _mm512_loadu_si512(p + r) : _mm512_maskz_loadu_epi32(mask, p + r);
}

// One quad of a packed 12-row run (48 bytes: pair 2q's three cells, then
// pair 2q + 1's) as rows 0-11's words in order, in the low 48 bytes.
PEXMUL_AVX512 inline __m512i RunQuadRows(const uint8_t* run_quad) {
  const __m512i bytes = _mm512_maskz_loadu_epi8(0xffffffffffffull, run_quad);
  // 128-bit lane c: cell c of the first pair, then of the second.
  const __m512i cells = _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 3, 1, 4, 2, 5, 6, 7), bytes);
  // Each lane holds 4 rows at depths 0-3, depth-major: transpose to rows.
  const __m512i rows = _mm512_broadcast_i32x4(
      _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
  return _mm512_shuffle_epi8(cells, rows);
}

// The whole kernel in assembly, accumulator (v, j) in zmm(8v + j), so that
// all 24 stay in registers (the compilers keep parts of an array of them in
// memory on every quad): the start (128 times the row sums, or the block
// from dst), the quad loop (zmm24-26 the row vectors, zmm31 each column's
// broadcast word) and the store. Only the last row vector is masked, and
// only when the group ends inside it (masked stores are slow on some
// processors): LAST_LOAD / LAST_STORE are its mask suffixes.
#define PEXMUL_MASKED_LOAD "%{%[k]%}%{z%}"
#define PEXMUL_MASKED_STORE "%{%[k]%}"
#define PEXMUL_EACH_8(M, x, a, b, c, d, e, f, g, h) M(x, a) M(x, b) M(x, c) M(x, d) M(x, e) M(x, f) M(x, g) M(x, h)
#define PEXMUL_COPY(from, to) "vmovdqa64 %%zmm" #from ", %%zmm" #to "\n\t"
// Row sums of vector v into zmm(24 + v), times 128 into all its accumulators.
#define PEXMUL_START_SUMS(v, tmp, first, mask, ...)                        \
  "vmovdqu32 64*" #v "(%[s]), %%zmm" #tmp mask "\n\t"                    \
  "vpslld $7, %%zmm" #tmp ", %%zmm" #first "\n\t"                        \
  PEXMUL_EACH_8(PEXMUL_COPY, first, __VA_ARGS__)
#define PEXMUL_SUMS_1(LL) PEXMUL_START_SUMS(0, 24, 0, LL, 0, 1, 2, 3, 4, 5, 6, 7)
#define PEXMUL_SUMS_2(LL) \
  PEXMUL_START_SUMS(0, 24, 0, "", 0, 1, 2, 3, 4, 5, 6, 7) PEXMUL_START_SUMS(1, 25, 8, LL, 8, 9, 10, 11, 12, 13, 14, 15)
#define PEXMUL_SUMS_3(LL)                                                                     \
  PEXMUL_START_SUMS(0, 24, 0, "", 0, 1, 2, 3, 4, 5, 6, 7)                                     \
  PEXMUL_START_SUMS(1, 25, 8, "", 8, 9, 10, 11, 12, 13, 14, 15)                               \
  PEXMUL_START_SUMS(2, 26, 16, LL, 16, 17, 18, 19, 20, 21, 22, 23)
// Column j of the block: vectors at %[p] + 64 v, then %[p] to the next column.
#define PEXMUL_LOAD(v, j, mask) "vmovdqu32 64*" #v "(%[p]), %%zmm" #j mask "\n\t"
#define PEXMUL_STORE(v, j, mask) "vmovdqu32 %%zmm" #j ", 64*" #v "(%[p])" mask "\n\t"
#define PEXMUL_NEXT "add %[stride], %[p]\n\t"
#define PEXMUL_COLUMN_IO_1(OP, j0, j1, j2, L) OP(0, j0, L) PEXMUL_NEXT
#define PEXMUL_COLUMN_IO_2(OP, j0, j1, j2, L) OP(0, j0, "") OP(1, j1, L) PEXMUL_NEXT
#define PEXMUL_COLUMN_IO_3(OP, j0, j1, j2, L) OP(0, j0, "") OP(1, j1, "") OP(2, j2, L) PEXMUL_NEXT
#define PEXMUL_BLOCK_IO(V, OP, L)                                                              \
  "mov %[d], %[p]\n\t" PEXMUL_COLUMN_IO_##V(OP, 0, 8, 16, L) PEXMUL_COLUMN_IO_##V(OP, 1, 9, 17, L) \
  PEXMUL_COLUMN_IO_##V(OP, 2, 10, 18, L) PEXMUL_COLUMN_IO_##V(OP, 3, 11, 19, L)                \
  PEXMUL_COLUMN_IO_##V(OP, 4, 12, 20, L) PEXMUL_COLUMN_IO_##V(OP, 5, 13, 21, L)                \
  PEXMUL_COLUMN_IO_##V(OP, 6, 14, 22, L) PEXMUL_COLUMN_IO_##V(OP, 7, 15, 23, L)
#define PEXMUL_DOT(a, c) "vpdpbusd %%zmm31, %%zmm" #a ", %%zmm" #c "\n\t"
#define PEXMUL_COLUMN_1(j, c0, c1, c2) "vpbroadcastd 4*" #j "(%[r]), %%zmm31\n\t" PEXMUL_DOT(24, c0)
#define PEXMUL_COLUMN_2(j, c0, c1, c2) PEXMUL_COLUMN_1(j, c0, c1, c2) PEXMUL_DOT(25, c1)
#define PEXMUL_COLUMN_3(j, c0, c1, c2) PEXMUL_COLUMN_2(j, c0, c1, c2) PEXMUL_DOT(26, c2)
#define PEXMUL_ROWS_1 "vmovdqu64 (%[l]), %%zmm24\n\t"
#define PEXMUL_ROWS_2 PEXMUL_ROWS_1 "vmovdqu64 64(%[l]), %%zmm25\n\t"
#define PEXMUL_ROWS_3 PEXMUL_ROWS_2 "vmovdqu64 128(%[l]), %%zmm26\n\t"
#define PEXMUL_KERNEL(V, LL, LS)                                                               \
  asm volatile("test %[s], %[s]\n\t"                                                          \
               "jz 3f\n\t" PEXMUL_SUMS_##V(LL) "jmp 4f\n\t"                                   \
               "3:\n\t" PEXMUL_BLOCK_IO(V, PEXMUL_LOAD, LL)                                   \
               "4:\n\t"                                                                       \
               "test %[n], %[n]\n\t"                                                          \
               "jz 2f\n\t"                                                                    \
               "1:\n\t" PEXMUL_ROWS_##V                                                       \
               PEXMUL_COLUMN_##V(0, 0, 8, 16) PEXMUL_COLUMN_##V(1, 1, 9, 17)                   \
               PEXMUL_COLUMN_##V(2, 2, 10, 18) PEXMUL_COLUMN_##V(3, 3, 11, 19)                 \
               PEXMUL_COLUMN_##V(4, 4, 12, 20) PEXMUL_COLUMN_##V(5, 5, 13, 21)                 \
               PEXMUL_COLUMN_##V(6, 6, 14, 22) PEXMUL_COLUMN_##V(7, 7, 15, 23)                 \
               "add $64*" #V ", %[l]\n\t"                                                     \
               "add $32, %[r]\n\t"                                                            \
               "dec %[n]\n\t"                                                                 \
               "jnz 1b\n\t"                                                                   \
               "2:\n\t" PEXMUL_BLOCK_IO(V, PEXMUL_STORE, LS)                                  \
               : [n] "+r"(n), [l] "+r"(l), [r] "+r"(r), [p] "=&r"(p)                          \
               : [s] "r"(lhs_sums), [d] "r"(dst), [stride] "r"(stride), [k] "Yk"(last)       \
               : "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",     \
                 "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", \
                 "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23",      \
                 "xmm24", "xmm25", "xmm26", "xmm31")

template <int V>
PEXMUL_AVX512 inline void RowQuadKernel(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                                        const uint8_t* rhs, int64_t quads, __mmask16 last,
                                        const int32_t* lhs_sums) {
  int64_t n = quads;
  const uint8_t* l = lhs;
  const uint8_t* r = rhs;
  int32_t* p;
  const int64_t stride = dst_col_stride * int64_t{sizeof(int32_t)};
  const bool whole = last == 0xffff;
  if (V == 1) {
    if (whole) PEXMUL_KERNEL(1, "", ""); else PEXMUL_KERNEL(1, PEXMUL_MASKED_LOAD, PEXMUL_MASKED_STORE);
  } else if (V == 2) {
    if (whole) PEXMUL_KERNEL(2, "", ""); else PEXMUL_KERNEL(2, PEXMUL_MASKED_LOAD, PEXMUL_MASKED_STORE);
  } else {
    if (whole) PEXMUL_KERNEL(3, "", ""); else PEXMUL_KERNEL(3, PEXMUL_MASKED_LOAD, PEXMUL_MASKED_STORE);
  }
}

#undef PEXMUL_KERNEL
#undef PEXMUL_ROWS_3
#undef PEXMUL_ROWS_2
#undef PEXMUL_ROWS_1
#undef PEXMUL_COLUMN_3
#undef PEXMUL_COLUMN_2
#undef PEXMUL_COLUMN_1
#undef PEXMUL_DOT
#undef PEXMUL_BLOCK_IO
#undef PEXMUL_COLUMN_IO_3
#undef PEXMUL_COLUMN_IO_2
#undef PEXMUL_COLUMN_IO_1
#undef PEXMUL_NEXT
#undef PEXMUL_STORE
#undef PEXMUL_LOAD
#undef PEXMUL_SUMS_3
#undef PEXMUL_SUMS_2
#undef PEXMUL_SUMS_1
#undef PEXMUL_START_SUMS
#undef PEXMUL_COPY
#undef PEXMUL_EACH_8
#undef PEXMUL_MASKED_STORE
#undef PEXMUL_MASKED_LOAD

// Requantize's rounding shift and clamp, per signed 64-bit lane y (a
// product of two 32-bit values, so adding cannot wrap): (y + half) >> shift
// with half = 2^(shift - 1) (0 for shift 0) rounds ties up, where
// RoundingDivideByPowerOfTwo rounds negative ties away from zero; the two
// differ only for negative y, which both leave at or below 0, clamped to 0.
struct RoundingShift {
  __m128i shift;
  __m512i half;
};

PEXMUL_AVX512 inline RoundingShift MakeRoundingShift(int32_t shift) {
  return {_mm_cvtsi32_si128(shift), _mm512_set1_epi64(shift > 0 ? int64_t{1} << (shift - 1) : 0)};
}

PEXMUL_AVX512 inline __m512i DivideAndClamp512(__m512i y, const RoundingShift& rs) {
  const __m512i q = _mm512_sra_epi64(_mm512_add_epi64(y, rs.half), rs.shift);
  return _mm512_min_epi64(_mm512_max_epi64(q, _mm512_setzero_si512()), _mm512_set1_epi64(255));
}

// The values (0 to 255, one per 32-bit lane) of 16 rows from x (their sums
// with every offset term and the stage offset) and their multipliers.
PEXMUL_AVX512 inline __m512i RequantizedValues16(__m512i x, __m512i multiplier, const RoundingShift& rs) {
  // Signed 64-bit products of the even rows, then of the odd ones.
  const __m512i even = DivideAndClamp512(_mm512_mul_epi32(x, multiplier), rs);
  const __m512i odd =
      DivideAndClamp512(_mm512_mul_epi32(_mm512_srli_epi64(x, 32), _mm512_srli_epi64(multiplier, 32)), rs);
  // Rows in order: the low words of the even and the odd products.
  const __m512i rows = _mm512_setr_epi32(0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26, 12, 28, 14, 30);
  return _mm512_permutex2var_epi32(even, rows, odd);
}

PEXMUL_AVX512 inline __m128i Requantized16(__m512i x, __m512i multiplier, const RoundingShift& rs) {
  return _mm512_cvtepi32_epi8(RequantizedValues16(x, multiplier, rs));
}

// The bytes of 64 rows from the values of four 16-row steps: two packing
// steps put them in order per 128-bit lane, one permute across lanes.
PEXMUL_AVX512 inline __m512i PackValues64(__m512i v0, __m512i v1, __m512i v2, __m512i v3) {
  const __m512i bytes = _mm512_packus_epi16(_mm512_packus_epi32(v0, v1), _mm512_packus_epi32(v2, v3));
  const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  return _mm512_permutexvar_epi32(order, bytes);
}

// Stores 16 row bytes; a masked store only for the last rows of a column.
PEXMUL_AVX512 inline void StoreRows16(uint8_t* dst, __mmask16 mask, __m128i bytes) {
  if (mask == 0xffff) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), bytes);
  } else {
    _mm512_mask_storeu_epi8(dst, mask, _mm512_castsi128_si512(bytes));
  }
}

inline __mmask16 RowMask(int32_t left) {
  return left >= 16 ? 0xffff : static_cast<__mmask16>((1u << left) - 1);
}


}  // namespace

PEXMUL_AVX512 void WidenLhsRowQuads(const uint8_t* packed, int32_t width, int32_t l2_width,
                                    int32_t l2_depth, int32_t l1_depth, uint8_t* wide) {
  for (int32_t s = 0; s < l2_depth; s += l1_depth) {
    const int64_t depths = std::min(l1_depth, l2_depth - s);
    const int64_t chunk = int64_t{s} * l2_width;
    const int64_t run_bytes = 12 * depths;
    for (int32_t g = 0; 48 * g < width; ++g) {
      const int32_t rows = GroupRows(l2_width, width, g);
      const int32_t vectors = (rows + 15) / 16;
      const uint8_t* src = packed + chunk + 4 * g * run_bytes;
      uint8_t* out = wide + 2 * (chunk + 4 * g * run_bytes);
      // Bytes of the last vector past the group's rows.
      const int32_t last_rows = rows - 16 * (vectors - 1);
      const uint64_t pad = last_rows < 16 ? ~0ull << (4 * last_rows) : 0;
      for (int64_t q = 0; q < depths / 4; ++q) {
        uint8_t* quad = out + 64 * vectors * q;
        for (int32_t k = 0; 12 * k < rows; ++k) {
          // The run's 48 bytes, those within the group's vectors.
          const int32_t bytes = std::min(48, 64 * vectors - 48 * k);
          _mm512_mask_storeu_epi8(quad + 48 * k, (1ull << bytes) - 1, RunQuadRows(src + k * run_bytes + 48 * q));
        }
        if (pad != 0) _mm512_mask_storeu_epi8(quad + 64 * (vectors - 1), pad, _mm512_setzero_si512());
      }
    }
  }
}

namespace {

// Rows row0 .. row0 + 15 at depths d0 .. d0 + 3 of a width-contiguous
// source as row words.
PEXMUL_AVX512 inline __m512i WidthContiguousRowWords(const uint8_t* p, int64_t stride) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * stride));
  const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * stride));
  const __m128i ab_low = _mm_unpacklo_epi8(a, b), ab_high = _mm_unpackhi_epi8(a, b);
  const __m128i ce_low = _mm_unpacklo_epi8(c, e), ce_high = _mm_unpackhi_epi8(c, e);
  __m512i words = _mm512_castsi128_si512(_mm_unpacklo_epi16(ab_low, ce_low));
  words = _mm512_inserti32x4(words, _mm_unpackhi_epi16(ab_low, ce_low), 1);
  words = _mm512_inserti32x4(words, _mm_unpacklo_epi16(ab_high, ce_high), 2);
  return _mm512_inserti32x4(words, _mm_unpackhi_epi16(ab_high, ce_high), 3);
}

// 16 depths of four depth-contiguous columns, one per 128-bit lane.
PEXMUL_AVX512 inline __m512i FourColumns(const uint8_t* p, int64_t stride) {
  __m512i v = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride)), 1);
  v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * stride)), 2);
  return _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * stride)), 3);
}

PEXMUL_AVX512 inline void AddToSums(int32_t* sums, __mmask16 mask, __m512i add) {
  _mm512_mask_storeu_epi32(sums, mask, _mm512_add_epi32(_mm512_maskz_loadu_epi32(mask, sums), add));
}

}  // namespace

namespace {

// Depth line d (64 rows from p) of a width-contiguous source, zeros past
// the source's depth.
PEXMUL_AVX512 inline __m512i Line64(const uint8_t* p, int64_t stride, int32_t d, int32_t depth) {
  return d < depth ? _mm512_loadu_si512(p + int64_t{d} * stride) : _mm512_setzero_si512();
}

// Whole 64-row blocks of rows [0, rows) of a depth chunk in the row-quad
// form: per quad, four depth lines interleaved by bytes and words (16-row
// vectors 4 rows per 128-bit lane), then a 4x4 transpose of the lanes.
PEXMUL_AVX512 void PackLhsRowQuadBlocks64(const uint8_t* src, int64_t stride, int32_t rows,
                                           int32_t width, int32_t depth, int32_t l2_width, int32_t s,
                                           int32_t depths, uint8_t* wide, int32_t* sums) {
  const int64_t chunk = int64_t{s} * l2_width;
  const __m512i ones = _mm512_set1_epi8(1);
  for (int32_t b = 0; b + 64 <= rows; b += 64) {
    // Where each of the four 16-row vectors goes: its group and place there.
    uint8_t* out[4];
    int64_t quad_step[4];
    for (int k = 0; k < 4; ++k) {
      const int32_t row0 = b + 16 * k;
      const int32_t g = row0 / 48;
      const int32_t vectors = (GroupRows(l2_width, width, g) + 15) / 16;
      out[k] = wide + 2 * (chunk + int64_t{48} * g * depths) + 64 * ((row0 % 48) / 16);
      quad_step[k] = 64 * int64_t{vectors};
    }
    __m512i row_sums[4] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(),
                           _mm512_setzero_si512()};
    const uint8_t* p = src + b;
    for (int32_t q = 0; q < depths / 4; ++q) {
      const int32_t d0 = s + 4 * q;
      const __m512i a = Line64(p, stride, d0, depth), c = Line64(p, stride, d0 + 2, depth);
      const __m512i e = Line64(p, stride, d0 + 1, depth), f = Line64(p, stride, d0 + 3, depth);
      const __m512i ae_low = _mm512_unpacklo_epi8(a, e), ae_high = _mm512_unpackhi_epi8(a, e);
      const __m512i cf_low = _mm512_unpacklo_epi8(c, f), cf_high = _mm512_unpackhi_epi8(c, f);
      // w[k] lane i: rows 16i + 4k .. 16i + 4k + 3.
      const __m512i w0 = _mm512_unpacklo_epi16(ae_low, cf_low), w1 = _mm512_unpackhi_epi16(ae_low, cf_low);
      const __m512i w2 = _mm512_unpacklo_epi16(ae_high, cf_high), w3 = _mm512_unpackhi_epi16(ae_high, cf_high);
      const __m512i t0 = _mm512_shuffle_i64x2(w0, w1, 0x44), t1 = _mm512_shuffle_i64x2(w0, w1, 0xee);
      const __m512i t2 = _mm512_shuffle_i64x2(w2, w3, 0x44), t3 = _mm512_shuffle_i64x2(w2, w3, 0xee);
      const __m512i v[4] = {_mm512_shuffle_i64x2(t0, t2, 0x88), _mm512_shuffle_i64x2(t0, t2, 0xdd),
                            _mm512_shuffle_i64x2(t1, t3, 0x88), _mm512_shuffle_i64x2(t1, t3, 0xdd)};
      for (int k = 0; k < 4; ++k) {
        _mm512_storeu_si512(out[k] + quad_step[k] * q, v[k]);
        row_sums[k] = _mm512_dpbusd_epi32(row_sums[k], v[k], ones);
      }
    }
    for (int k = 0; k < 4; ++k) AddToSums(sums + b + 16 * k, 0xffff, row_sums[k]);
  }
}

}  // namespace

PEXMUL_AVX512 void PackLhsRowQuadsFromWidthContiguous(const uint8_t* src, int64_t stride, int32_t width,
                                                      int32_t depth, int32_t l2_width, int32_t l2_depth,
                                                      int32_t l1_depth, uint8_t* wide, int32_t* sums) {
  std::memset(sums, 0, sizeof(int32_t) * l2_width);
  const __m512i ones = _mm512_set1_epi8(1);
  // Rows in whole 64-row blocks go four vectors at a time, the rest one.
  const int32_t blocked = width / 64 * 64;
  for (int32_t s = 0; s < l2_depth; s += l1_depth) {
    const int32_t depths = std::min(l1_depth, l2_depth - s);
    const int64_t chunk = int64_t{s} * l2_width;
    PackLhsRowQuadBlocks64(src, stride, blocked, width, depth, l2_width, s, depths, wide, sums);
    for (int32_t g = blocked / 48; 48 * g < width; ++g) {
      const int32_t group_end = 48 * g + GroupRows(l2_width, width, g);
      const int32_t vectors = (group_end - 48 * g + 15) / 16;
      uint8_t* out = wide + 2 * (chunk + int64_t{48} * g * depths);
      __m512i row_sums[3] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512()};
      for (int32_t q = 0; q < depths / 4; ++q) {
        const int32_t d0 = s + 4 * q;
        for (int32_t v = 0; v < vectors; ++v) {
          const int32_t row0 = 48 * g + 16 * v;
          if (row0 < blocked) continue;
          const int32_t rows = std::max(0, std::min(16, group_end - row0));
          __m512i words;
          if (rows == 16 && d0 + 4 <= depth) {
            words = WidthContiguousRowWords(src + row0 + int64_t{d0} * stride, stride);
          } else {
            // Past the source's rows or depths: zeros.
            alignas(64) uint8_t buffer[64] = {};
            for (int32_t k = 0; k < 4 && d0 + k < depth; ++k) {
              for (int32_t r = 0; r < rows; ++r) buffer[4 * r + k] = src[row0 + r + int64_t{d0 + k} * stride];
            }
            words = _mm512_load_si512(buffer);
          }
          _mm512_storeu_si512(out + 64 * (int64_t{vectors} * q + v), words);
          row_sums[v] = _mm512_dpbusd_epi32(row_sums[v], words, ones);
        }
      }
      for (int32_t v = 0; v < vectors; ++v) {
        const int32_t row0 = 48 * g + 16 * v;
        if (row0 >= blocked) AddToSums(sums + row0, RowMask(std::max(0, group_end - row0)), row_sums[v]);
      }
    }
  }
}

PEXMUL_AVX512 void PackRhsSignedQuadsFromDepthContiguous(const uint8_t* src, int64_t stride, int32_t width,
                                                         int32_t depth, int32_t l2_width, int32_t l2_depth,
                                                         int32_t l1_depth, uint8_t* wide, int32_t* sums) {
  std::memset(sums, 0, sizeof(int32_t) * l2_width);
  const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
  // Output word e of two quads: quad e / 8 of column e % 8; columns 0-3 in
  // the first source, 4-7 in the second, each 128-bit lane a column's quads.
  const __m512i first_quads = _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29);
  const __m512i second_quads = _mm512_add_epi32(first_quads, _mm512_set1_epi32(2));
  for (int32_t s = 0; s < l2_depth; s += l1_depth) {
    const int32_t depths = std::min(l1_depth, l2_depth - s);
    const int64_t chunk = int64_t{s} * l2_width;
    for (int32_t w = 0; w < width; w += 8) {
      uint8_t* out = wide + chunk + int64_t{w} * depths;
      const uint8_t* column = src + int64_t{w} * stride;
      __m512i low_sums = _mm512_setzero_si512(), high_sums = _mm512_setzero_si512();
      for (int32_t t = 0; t < depths / 16; ++t) {
        const int32_t d0 = s + 16 * t;
        uint8_t* block = out + 128 * int64_t{t};
        if (w + 8 <= width && d0 + 16 <= depth) {
          const __m512i low = FourColumns(column + d0, stride);
          const __m512i high = FourColumns(column + 4 * stride + d0, stride);
          low_sums = _mm512_add_epi64(low_sums, _mm512_sad_epu8(low, _mm512_setzero_si512()));
          high_sums = _mm512_add_epi64(high_sums, _mm512_sad_epu8(high, _mm512_setzero_si512()));
          _mm512_storeu_si512(block, _mm512_xor_si512(_mm512_permutex2var_epi32(low, first_quads, high), flip));
          _mm512_storeu_si512(block + 64, _mm512_xor_si512(_mm512_permutex2var_epi32(low, second_quads, high), flip));
        } else {
          // Past the source's columns or depths: bytes 0 (0x80 here).
          for (int32_t d = 0; d < 16; ++d) {
            for (int32_t j = 0; j < 8; ++j) {
              const bool inside = w + j < width && d0 + d < depth;
              const uint8_t b = inside ? column[int64_t{j} * stride + d0 + d] : 0;
              block[32 * (d / 4) + 4 * j + d % 4] = b ^ 0x80;
              if (inside) sums[w + j] += b;
            }
          }
        }
      }
      alignas(64) int64_t partial[16];
      _mm512_store_si512(partial, low_sums);
      _mm512_store_si512(partial + 8, high_sums);
      for (int32_t j = 0; j < 8 && w + j < width; ++j) {
        sums[w + j] += static_cast<int32_t>(partial[2 * j] + partial[2 * j + 1]);
      }
    }
  }
}

PEXMUL_AVX512 void Kernel48x8RowQuadsAvx512Vnni(int32_t* dst, int64_t dst_col_stride,
                                                const uint8_t* row_quads, const uint8_t* quad_rhs,
                                                int32_t rows, int64_t run_depth,
                                                const int32_t* lhs_sums) {
  const int64_t quads = (run_depth + 3) / 4;
  const __mmask16 last = LastVectorMask(rows);
  if (rows <= 16) {
    RowQuadKernel<1>(dst, dst_col_stride, row_quads, quad_rhs, quads, last, lhs_sums);
  } else if (rows <= 32) {
    RowQuadKernel<2>(dst, dst_col_stride, row_quads, quad_rhs, quads, last, lhs_sums);
  } else {
    RowQuadKernel<3>(dst, dst_col_stride, row_quads, quad_rhs, quads, last, lhs_sums);
  }
}

PEXMUL_AVX512 void UnpackColumnAvx512(const neon::UnpackColumnArgs& args) {
  // Copied: the byte stores could otherwise alias the arguments.
  const neon::UnpackColumnArgs a = args;
  uint8_t* const dst = a.dst;
  const int32_t rows = a.rows;
  const __m512i rhs_offset = _mm512_set1_epi32(a.rhs_offset);
  const RoundingShift rs = MakeRoundingShift(a.result_shift);
  if (a.lhs_offsets == nullptr && a.result_offsets == nullptr && a.result_multipliers == nullptr) {
    // One value of each for the column: the terms without row sums are one
    // 32-bit constant (wrapping, as AddOffsetTerms and Requantize).
    const uint32_t lhs_offset = static_cast<uint32_t>(a.lhs_offset);
    const uint32_t constant = lhs_offset * static_cast<uint32_t>(a.rhs_sum) +
                              static_cast<uint32_t>(a.depth) * lhs_offset * static_cast<uint32_t>(a.rhs_offset) +
                              static_cast<uint32_t>(a.result_offset);
    const __m512i terms = _mm512_set1_epi32(static_cast<int32_t>(constant));
    const __m512i multiplier = _mm512_set1_epi32(a.result_multiplier);
    int32_t r = 0;
    for (; r + 64 <= rows; r += 64) {
      __m512i v[4];
      for (int i = 0; i < 4; ++i) {
        const __m512i x = _mm512_add_epi32(
            _mm512_add_epi32(_mm512_loadu_si512(a.acc + r + 16 * i),
                             _mm512_mullo_epi32(_mm512_loadu_si512(a.lhs_sums + r + 16 * i), rhs_offset)),
            terms);
        v[i] = RequantizedValues16(x, multiplier, rs);
      }
      _mm512_storeu_si512(dst + r, PackValues64(v[0], v[1], v[2], v[3]));
    }
    for (; r < rows; r += 16) {
      const __mmask16 m = RowMask(rows - r);
      const __m512i x = _mm512_add_epi32(
          _mm512_add_epi32(Load16(m, a.acc, r), _mm512_mullo_epi32(Load16(m, a.lhs_sums, r), rhs_offset)),
          terms);
      StoreRows16(dst + r, m, Requantized16(x, multiplier, rs));
    }
    return;
  }
  const __m512i rhs_sum = _mm512_set1_epi32(a.rhs_sum);
  const __m512i depth = _mm512_set1_epi32(a.depth);
  for (int32_t r = 0; r < rows; r += 16) {
    const __mmask16 m = RowMask(rows - r);
    const __m512i lhs_offset = a.lhs_offsets ? Load16(m, a.lhs_offsets, r) : _mm512_set1_epi32(a.lhs_offset);
    const __m512i result_offset =
        a.result_offsets ? Load16(m, a.result_offsets, r) : _mm512_set1_epi32(a.result_offset);
    const __m512i multiplier =
        a.result_multipliers ? Load16(m, a.result_multipliers, r) : _mm512_set1_epi32(a.result_multiplier);
    __m512i x = _mm512_add_epi32(Load16(m, a.acc, r), _mm512_mullo_epi32(Load16(m, a.lhs_sums, r), rhs_offset));
    x = _mm512_add_epi32(x, _mm512_mullo_epi32(lhs_offset, rhs_sum));
    x = _mm512_add_epi32(x, _mm512_mullo_epi32(_mm512_mullo_epi32(depth, lhs_offset), rhs_offset));
    x = _mm512_add_epi32(x, result_offset);
    StoreRows16(dst + r, m, Requantized16(x, multiplier, rs));
  }
}

#undef PEXMUL_AVX512

#else  // not x86-64: never selected; the portable bodies keep the contract.

void WidenLhsRowQuads(const uint8_t* packed, int32_t width, int32_t l2_width, int32_t l2_depth,
                      int32_t l1_depth, uint8_t* wide) {
  for (int32_t s = 0; s < l2_depth; s += l1_depth) {
    const int64_t depths = std::min(l1_depth, l2_depth - s);
    const int64_t chunk = int64_t{s} * l2_width;
    for (int32_t g = 0; 48 * g < width; ++g) {
      const int32_t rows = GroupRows(l2_width, width, g);
      const int32_t vectors = (rows + 15) / 16;
      const uint8_t* src = packed + chunk + 48 * g * depths;
      uint8_t* out = wide + 2 * (chunk + 48 * g * depths);
      for (int64_t q = 0; q < depths / 4; ++q) {
        uint8_t* quad = out + 64 * vectors * q;
        std::memset(quad, 0, 64 * vectors);
        for (int32_t row = 0; row < rows; ++row) {
          const uint8_t* run = src + (row / 12) * 12 * depths + 48 * q;
          const int i = row % 12;
          for (int d = 0; d < 4; ++d) quad[4 * row + d] = run[24 * (d / 2) + (i / 4) * 8 + (d % 2) * 4 + i % 4];
        }
      }
    }
  }
}

void Kernel48x8RowQuadsAvx512Vnni(int32_t* dst, int64_t dst_col_stride, const uint8_t* row_quads,
                                  const uint8_t* quad_rhs, int32_t rows, int64_t run_depth,
                                  const int32_t* lhs_sums) {
  const int32_t vectors = (rows + 15) / 16;
  for (int col = 0; col < 8; ++col) {
    for (int32_t row = 0; row < rows; ++row) {
      int32_t& out = dst[row + col * dst_col_stride];
      uint32_t sum = lhs_sums != nullptr ? static_cast<uint32_t>(lhs_sums[row]) << 7 : static_cast<uint32_t>(out);
      for (int64_t d = 0; d < (run_depth + 3) / 4 * 4; ++d) {
        const uint32_t x = row_quads[64 * vectors * (d / 4) + 4 * row + d % 4];
        const int8_t b = static_cast<int8_t>(quad_rhs[32 * (d / 4) + 4 * col + d % 4]);
        sum += x * static_cast<uint32_t>(int32_t{b});
      }
      out = static_cast<int32_t>(sum);
    }
  }
}

void PackLhsRowQuadsFromWidthContiguous(const uint8_t* src, int64_t stride, int32_t width,
                                        int32_t depth, int32_t l2_width, int32_t l2_depth,
                                        int32_t l1_depth, uint8_t* wide, int32_t* sums) {
  std::memset(sums, 0, sizeof(int32_t) * l2_width);
  for (int32_t s = 0; s < l2_depth; s += l1_depth) {
    const int32_t depths = std::min(l1_depth, l2_depth - s);
    for (int32_t g = 0; 48 * g < width; ++g) {
      const int32_t group_end = 48 * g + GroupRows(l2_width, width, g);
      const int32_t vectors = (group_end - 48 * g + 15) / 16;
      uint8_t* out = wide + 2 * (int64_t{s} * l2_width + int64_t{48} * g * depths);
      for (int32_t q = 0; q < depths / 4; ++q) {
        for (int32_t i = 0; i < 16 * vectors; ++i) {
          const int32_t row = 48 * g + i;
          for (int32_t k = 0; k < 4; ++k) {
            const int32_t d = s + 4 * q + k;
            const uint8_t b = row < group_end && d < depth ? src[row + int64_t{d} * stride] : 0;
            out[64 * vectors * q + 4 * i + k] = b;
            if (row < group_end) sums[row] += b;
          }
        }
      }
    }
  }
}

void PackRhsSignedQuadsFromDepthContiguous(const uint8_t* src, int64_t stride, int32_t width,
                                           int32_t depth, int32_t l2_width, int32_t l2_depth,
                                           int32_t l1_depth, uint8_t* wide, int32_t* sums) {
  std::memset(sums, 0, sizeof(int32_t) * l2_width);
  for (int32_t s = 0; s < l2_depth; s += l1_depth) {
    const int32_t depths = std::min(l1_depth, l2_depth - s);
    for (int32_t w = 0; w < width; w += 8) {
      uint8_t* out = wide + int64_t{s} * l2_width + int64_t{w} * depths;
      for (int32_t e = 0; e < depths; ++e) {
        for (int32_t j = 0; j < 8; ++j) {
          const bool inside = w + j < width && s + e < depth;
          const uint8_t b = inside ? src[int64_t{w + j} * stride + s + e] : 0;
          out[32 * (e / 4) + 4 * j + e % 4] = b ^ 0x80;
          if (inside) sums[w + j] += b;
        }
      }
    }
  }
}

void UnpackColumnAvx512(const neon::UnpackColumnArgs& args) { neon::UnpackColumn(args); }

#endif

}  // namespace x86
}  // namespace pexmul
