#include "pexmul/x86.h"

#include <algorithm>
#include <cstring>

#include "pexmul/kernel.h"
#include "pexmul/output.h"
#include "pexmul/pack.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace pexmul {
namespace x86 {

CpuFeatures FeaturesFromCpuid(const CpuidWords& w) {
  constexpr uint64_t kVexState = 0x6;    // XMM and YMM registers
  constexpr uint64_t kEvexState = 0xe6;  // and the opmask and ZMM registers
  const bool os_saves = (w.leaf1_ecx & (1u << 27)) != 0;
  const bool vex = os_saves && (w.xcr0 & kVexState) == kVexState;
  const bool evex = os_saves && (w.xcr0 & kEvexState) == kEvexState;
  CpuFeatures f;
  f.avx2 = vex && (w.leaf7_ebx & (1u << 5)) != 0;
  f.avx_vnni = vex && (w.leaf7_1_eax & (1u << 4)) != 0;
  f.avx512f = evex && (w.leaf7_ebx & (1u << 16)) != 0;
  f.avx512bw = evex && (w.leaf7_ebx & (1u << 30)) != 0;
  f.avx512vl = evex && (w.leaf7_ebx & (1u << 31)) != 0;
  f.avx512vnni = evex && (w.leaf7_ecx & (1u << 11)) != 0;
  return f;
}

#if defined(__x86_64__)

CpuidWords ReadCpuidWords() {
  CpuidWords w{};
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return w;
  w.leaf1_ecx = ecx;
  // __get_cpuid_count checks the highest leaf; sub-leaf 1 exists where
  // sub-leaf 0 reports it.
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
    w.leaf7_ebx = ebx;
    w.leaf7_ecx = ecx;
    if (eax >= 1 && __get_cpuid_count(7, 1, &eax, &ebx, &ecx, &edx) != 0) w.leaf7_1_eax = eax;
  }
  if ((w.leaf1_ecx & (1u << 27)) != 0) {
    uint32_t low = 0, high = 0;
    asm("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    w.xcr0 = (uint64_t{high} << 32) | low;
  }
  return w;
}

namespace {

// How acc gains the sums of the 16-bit pair products of a and b: VPMADDWD
// and VPADDD, or the one VPDPWSSD of AVX-VNNI (VEX form) or AVX-512 VNNI
// with VL (EVEX form on 256-bit registers), which give the same wrapping
// sums here (pairs of byte products never reach its saturation-free limit).
enum class PairForm { Madd, VexVnni, EvexVnni };

// The VNNI forms are written in assembly so that nothing else in the
// kernels is compiled for those extensions; the operands stay in ymm0-15,
// which both encodings reach.
template <PairForm kForm>
__attribute__((target("avx2"))) inline __m256i AddPairProducts(__m256i acc, __m256i a, __m256i b) {
  if constexpr (kForm == PairForm::VexVnni) {
    asm("%{vex%} vpdpwssd %2, %1, %0" : "+x"(acc) : "x"(a), "x"(b));
    return acc;
  } else if constexpr (kForm == PairForm::EvexVnni) {
    asm("%{evex%} vpdpwssd %2, %1, %0" : "+x"(acc) : "x"(a), "x"(b));
    return acc;
  } else {
    return _mm256_add_epi32(acc, _mm256_madd_epi16(a, b));
  }
}

// The same with the VPMADDWD and VPADDD kept next to each other: left to
// itself the compiler hoists all twelve products of a depth pair ahead of
// their additions, which needs more than the sixteen vector registers.
template <PairForm kForm>
__attribute__((target("avx2"))) inline __m256i AddPairProductsInPlace(__m256i acc, __m256i a, __m256i b) {
  if constexpr (kForm != PairForm::Madd) {
    return AddPairProducts<kForm>(acc, a, b);
  } else {
    __m256i products;
    asm("vpmaddwd %3, %2, %1\n\tvpaddd %1, %0, %0" : "+x"(acc), "=&x"(products) : "x"(a), "x"(b));
    return acc;
  }
}

// Within each 8-byte cell [w0d0 w1d0 w2d0 w3d0 w0d1 w1d1 w2d1 w3d1], brings
// the two depths of every width line together: [w0d0 w0d1 w1d0 w1d1 ...].
__attribute__((target("avx2"))) inline __m128i PairUpCells(__m128i cells) {
  const __m128i order = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  return _mm_shuffle_epi8(cells, order);
}

// A widened depth pair of an 8-column run: the 16 packed bytes (two 4 x 2
// cells) as eight 32-bit words, word j holding column j's two depths as
// 16-bit values, the operand form of VPMADDWD and VPDPWSSD.
__attribute__((target("avx2"))) inline __m256i WidenPair(const uint8_t* packed) {
  return _mm256_cvtepu8_epi16(PairUpCells(_mm_loadu_si128(reinterpret_cast<const __m128i*>(packed))));
}

// Accumulators, all twelve in registers: rows 0-7 of each column (top[j]
// for column j) and rows 8-11 of the columns 2k and 2k + 1 (bottom[k], lanes
// row 8 column 2k, row 8 column 2k + 1, row 9 column 2k, ...). Per depth
// pair the LHS is widened in registers with one byte shuffle for rows 0-7
// and one for rows 8-11 (duplicated per lane); every RHS operand is a
// broadcast load from the widened run (one word per top column, one
// column pair per bottom accumulator), so the loop is loads, two shuffles
// and twelve multiply-adds.
struct Accumulators12x8 {
  __m256i top[8];
  __m256i bottom[4];
};

template <PairForm kForm>
__attribute__((target("avx2"))) inline void AccumulateWideRhs(Accumulators12x8& acc, const uint8_t* lhs,
                                                             const uint8_t* wide_rhs, int64_t pairs) {
  // Rows 0-3 from the first cell in the low lane, rows 4-7 from the second
  // in the high lane; 0x80 zeroes the high byte of each 16-bit value.
  const __m256i top_order = _mm256_setr_epi8(
      0, -128, 4, -128, 1, -128, 5, -128, 2, -128, 6, -128, 3, -128, 7, -128,
      8, -128, 12, -128, 9, -128, 13, -128, 10, -128, 14, -128, 11, -128, 15, -128);
  // Rows 8, 8, 9, 9 in the low lane and 10, 10, 11, 11 in the high one.
  const __m256i bottom_order = _mm256_setr_epi8(
      0, -128, 4, -128, 0, -128, 4, -128, 1, -128, 5, -128, 1, -128, 5, -128,
      2, -128, 6, -128, 2, -128, 6, -128, 3, -128, 7, -128, 3, -128, 7, -128);
  for (int64_t p = 0; p < pairs; ++p) {
    const uint8_t* l = lhs + 24 * p;
    const uint8_t* r = wide_rhs + 32 * p;
    const __m256i rows0to7 = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l))), top_order);
    const __m256i rows8to11 = _mm256_shuffle_epi8(
        _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + 16))), bottom_order);
    for (int j = 0; j < 8; ++j) {
      int32_t col;
      std::memcpy(&col, r + 4 * j, 4);
      acc.top[j] = AddPairProductsInPlace<kForm>(acc.top[j], rows0to7, _mm256_set1_epi32(col));
    }
    for (int k = 0; k < 4; ++k) {
      const __m256i cols = _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + 8 * k)));
      acc.bottom[k] = AddPairProductsInPlace<kForm>(acc.bottom[k], rows8to11, cols);
    }
  }
}

__attribute__((target("avx2"))) inline void StoreAccumulators(const Accumulators12x8& acc, int32_t* dst,
                                                             int64_t dst_col_stride, bool add) {
  alignas(32) int32_t bottom[4][8];
  for (int k = 0; k < 4; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(bottom[k]), acc.bottom[k]);
  for (int j = 0; j < 8; ++j) {
    int32_t* out = dst + j * dst_col_stride;
    __m256i t = acc.top[j];
    if (add) t = _mm256_add_epi32(t, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), t);
    for (int i = 0; i < 4; ++i) {
      const uint32_t prior = add ? static_cast<uint32_t>(out[8 + i]) : 0;
      out[8 + i] = static_cast<int32_t>(static_cast<uint32_t>(bottom[j / 2][2 * i + j % 2]) + prior);
    }
  }
}

__attribute__((target("avx2"))) inline Accumulators12x8 ZeroAccumulators() {
  Accumulators12x8 acc;
  for (auto& a : acc.top) a = _mm256_setzero_si256();
  for (auto& a : acc.bottom) a = _mm256_setzero_si256();
  return acc;
}

// The kernels on 8-bit RHS runs widen them in stretches into a stack buffer.
template <PairForm kForm>
__attribute__((target("avx2"))) inline void Kernel12x8Body(int32_t* dst, int64_t dst_col_stride,
                                                          const uint8_t* lhs, const uint8_t* rhs,
                                                          int64_t start_depth, int64_t run_depth) {
  constexpr int64_t kStretchPairs = 128;
  Accumulators12x8 acc = ZeroAccumulators();
  alignas(32) uint8_t wide[kStretchPairs * 32];
  for (int64_t done = 0; done < run_depth; done += 2 * kStretchPairs) {
    const int64_t pairs = std::min<int64_t>(kStretchPairs, (run_depth - done) / 2);
    WidenRhsPairs(rhs, pairs, wide);
    AccumulateWideRhs<kForm>(acc, lhs, wide, pairs);
    lhs += 24 * pairs;
    rhs += 16 * pairs;
  }
  StoreAccumulators(acc, dst, dst_col_stride, start_depth != 0);
}


// The signed-quad form (WidenRhsSignedQuads): VPDPBUSD sums four products
// of unsigned LHS bytes and signed RHS bytes per 32-bit lane; the RHS holds
// b - 128, so the kernel sums a * (b - 128) and the caller adds back 128
// times each row's LHS sum: sum a * b, also when wrapping.
__attribute__((target("avx2"))) inline __m256i AddByteQuads(__m256i acc, __m256i unsigned_bytes,
                                                           __m256i signed_bytes) {
  asm("%{vex%} vpdpbusd %2, %1, %0" : "+x"(acc) : "x"(unsigned_bytes), "x"(signed_bytes));
  return acc;
}

template <bool kSecondPair>
__attribute__((target("avx2"))) inline void LhsQuad(const uint8_t* l, __m256i* top, __m256i* bottom) {
  const __m256i bottom_order = _mm256_setr_epi8(
      0, 4, 8, 12, 0, 4, 8, 12, 1, 5, 9, 13, 1, 5, 9, 13,
      2, 6, 10, 14, 2, 6, 10, 14, 3, 7, 11, 15, 3, 7, 11, 15);
  const __m128i first = PairUpCells(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l)));
  const __m128i second =
      kSecondPair ? PairUpCells(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l + 24)))
                  : _mm_setzero_si128();
  *top = _mm256_set_m128i(_mm_unpackhi_epi16(first, second), _mm_unpacklo_epi16(first, second));
  const __m128i low_rows = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + 16));
  const __m128i high_rows =
      kSecondPair ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + 40)) : _mm_setzero_si128();
  *bottom = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_unpacklo_epi64(low_rows, high_rows)),
                                bottom_order);
}

template <bool kSecondPair>
__attribute__((target("avx2"))) inline void AccumulateSignedQuad(Accumulators12x8& acc, const uint8_t* l,
                                                                const uint8_t* r) {
  __m256i top, bottom;
  LhsQuad<kSecondPair>(l, &top, &bottom);
  for (int j = 0; j < 8; ++j) {
    int32_t col;
    std::memcpy(&col, r + 4 * j, 4);
    acc.top[j] = AddByteQuads(acc.top[j], top, _mm256_set1_epi32(col));
  }
  for (int k = 0; k < 4; ++k) {
    const __m256i cols = _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + 8 * k)));
    acc.bottom[k] = AddByteQuads(acc.bottom[k], bottom, cols);
  }
}

}  // namespace

__attribute__((target("avx2"))) void WidenRhsPairs(const uint8_t* packed, int64_t pairs, uint8_t* wide) {
  for (int64_t p = 0; p < pairs; ++p) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(wide + 32 * p), WidenPair(packed + 16 * p));
  }
}

__attribute__((target("avx2"))) void Kernel12x8WideRhsAvx2(int32_t* dst, int64_t dst_col_stride,
                                                           const uint8_t* lhs, const uint8_t* wide_rhs,
                                                           int64_t start_depth, int64_t run_depth) {
  Accumulators12x8 acc = ZeroAccumulators();
  AccumulateWideRhs<PairForm::Madd>(acc, lhs, wide_rhs, run_depth / 2);
  StoreAccumulators(acc, dst, dst_col_stride, start_depth != 0);
}

namespace {

// The signed quads of WidenRhsSignedQuads, quad q at wide + stride * q.
template <int kStride>
__attribute__((target("avx2"))) inline void SignedQuads(const uint8_t* packed, int64_t pairs,
                                                        uint8_t* wide) {
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  for (int64_t q = 0; 2 * q < pairs; ++q) {
    const __m128i first = PairUpCells(_mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + 32 * q)));
    const __m128i second =
        2 * q + 1 < pairs
            ? PairUpCells(_mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + 32 * q + 16)))
            : _mm_setzero_si128();
    uint8_t* out = wide + kStride * q;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(_mm_unpacklo_epi16(first, second), flip));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_xor_si128(_mm_unpackhi_epi16(first, second), flip));
  }
}

}  // namespace

__attribute__((target("avx2"))) void WidenRhsSignedQuads(const uint8_t* packed, int64_t pairs,
                                                         uint8_t* wide) {
  SignedQuads<64>(packed, pairs, wide);
}

__attribute__((target("avx2"))) void WidenRhsSignedQuadsCompact(const uint8_t* packed, int64_t pairs,
                                                                uint8_t* wide) {
  SignedQuads<32>(packed, pairs, wide);
}

__attribute__((target("avx2"))) void Kernel12x8SignedQuadRhsAvxVnni(int32_t* dst, int64_t dst_col_stride,
                                                                    const uint8_t* lhs, const uint8_t* quad_rhs,
                                                                    int64_t start_depth, int64_t run_depth) {
  Accumulators12x8 acc = ZeroAccumulators();
  const int64_t pairs = run_depth / 2;
  int64_t q = 0;
  for (; 2 * q + 2 <= pairs; ++q) AccumulateSignedQuad<true>(acc, lhs + 48 * q, quad_rhs + 64 * q);
  if (2 * q < pairs) AccumulateSignedQuad<false>(acc, lhs + 48 * q, quad_rhs + 64 * q);
  StoreAccumulators(acc, dst, dst_col_stride, start_depth != 0);
}


__attribute__((target("avx2"))) void Kernel12x8Avx2(int32_t* dst, int64_t dst_col_stride,
                                                    const uint8_t* lhs, const uint8_t* rhs,
                                                    int64_t start_depth, int64_t run_depth) {
  Kernel12x8Body<PairForm::Madd>(dst, dst_col_stride, lhs, rhs, start_depth, run_depth);
}

__attribute__((target("avx2"))) void Kernel12x8AvxVnni(int32_t* dst, int64_t dst_col_stride,
                                                       const uint8_t* lhs, const uint8_t* rhs,
                                                       int64_t start_depth, int64_t run_depth) {
  Kernel12x8Body<PairForm::VexVnni>(dst, dst_col_stride, lhs, rhs, start_depth, run_depth);
}

__attribute__((target("avx2"))) void Kernel12x8Avx512VlVnni(int32_t* dst, int64_t dst_col_stride,
                                                            const uint8_t* lhs, const uint8_t* rhs,
                                                            int64_t start_depth, int64_t run_depth) {
  Kernel12x8Body<PairForm::EvexVnni>(dst, dst_col_stride, lhs, rhs, start_depth, run_depth);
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

namespace {

__attribute__((target("avx2"))) inline uint32_t HorizontalSum32(__m256i v) {
  __m128i x = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0x4e));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0xb1));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(x));
}

__attribute__((target("avx2"))) inline uint32_t HorizontalSum64(__m256i v) {
  __m128i x = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  x = _mm_add_epi64(x, _mm_shuffle_epi32(x, 0x4e));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(x));
}

// Columns [c, c + N): the row's 32-byte pieces split once into their even
// and odd bytes as 16-bit lanes (mask and shift, which leave the shuffle
// port to VPSADBW), each column's pieces split alike and multiplied in
// 16-bit pairs; only the total of the products matters, not their order.
template <int N, PairForm kForm>
__attribute__((target("avx2"))) inline void OneRowColumns(const uint8_t* a, const uint8_t* b,
                                                          int64_t ldb, int32_t depth, int32_t c,
                                                          int32_t* dots, int32_t* sums) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low_bytes = _mm256_set1_epi16(0x00ff);
  __m256i acc[N], sad[N];
  const uint8_t* col[N];
  for (int j = 0; j < N; ++j) {
    acc[j] = zero;
    sad[j] = zero;
    col[j] = b + (c + j) * ldb;
  }
  const int32_t whole = depth & ~31;
  for (int32_t d = 0; d < whole; d += 32) {
    const __m256i av = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + d));
    const __m256i a_even = _mm256_and_si256(av, low_bytes);
    const __m256i a_odd = _mm256_srli_epi16(av, 8);
    for (int j = 0; j < N; ++j) {
      const __m256i bv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(col[j] + d));
      acc[j] = AddPairProducts<kForm>(acc[j], a_even, _mm256_and_si256(bv, low_bytes));
      acc[j] = AddPairProducts<kForm>(acc[j], a_odd, _mm256_srli_epi16(bv, 8));
      sad[j] = _mm256_add_epi64(sad[j], _mm256_sad_epu8(bv, zero));
    }
  }
  for (int j = 0; j < N; ++j) {
    uint32_t dot = HorizontalSum32(acc[j]);
    uint32_t sum = HorizontalSum64(sad[j]);
    for (int32_t d = whole; d < depth; ++d) {
      dot += uint32_t{a[d]} * col[j][d];
      sum += col[j][d];
    }
    dots[c + j] = static_cast<int32_t>(dot);
    sums[c + j] = static_cast<int32_t>(sum);
  }
}

template <PairForm kForm>
__attribute__((target("avx2"))) inline void OneRowDotsBody(const uint8_t* a, const uint8_t* b,
                                                          int64_t ldb, int32_t depth, int32_t cols,
                                                          int32_t* dots, int32_t* sums) {
  int32_t c = 0;
  for (; c + 4 <= cols; c += 4) OneRowColumns<4, kForm>(a, b, ldb, depth, c, dots, sums);
  for (; c < cols; ++c) OneRowColumns<1, kForm>(a, b, ldb, depth, c, dots, sums);
}

}  // namespace

__attribute__((target("avx2"))) void OneRowDotsAvx2(const uint8_t* a, const uint8_t* b,
                                                    int64_t ldb, int32_t depth, int32_t cols,
                                                    int32_t* dots, int32_t* sums) {
  OneRowDotsBody<PairForm::Madd>(a, b, ldb, depth, cols, dots, sums);
}

__attribute__((target("avx2"))) void OneRowDotsAvxVnni(const uint8_t* a, const uint8_t* b,
                                                       int64_t ldb, int32_t depth, int32_t cols,
                                                       int32_t* dots, int32_t* sums) {
  OneRowDotsBody<PairForm::VexVnni>(a, b, ldb, depth, cols, dots, sums);
}

__attribute__((target("avx2"))) void OneRowDotsAvx512VlVnni(const uint8_t* a, const uint8_t* b,
                                                            int64_t ldb, int32_t depth, int32_t cols,
                                                            int32_t* dots, int32_t* sums) {
  OneRowDotsBody<PairForm::EvexVnni>(a, b, ldb, depth, cols, dots, sums);
}

namespace {

// Four 64-bit products divided by 2^shift, rounding to nearest with ties
// away from zero, clamped to 0..255 (RoundingDivideByPowerOfTwo and the
// clamp of Requantize). AVX2 has no 64-bit arithmetic shift: it is the
// logical one of the value with its sign flipped away and back.
__attribute__((target("avx2"))) inline __m256i DivideAndClamp(__m256i y, __m128i shift,
                                                              __m256i mask, __m256i half_mask) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i negative = _mm256_cmpgt_epi64(zero, y);
  const __m256i remainder = _mm256_and_si256(y, mask);
  const __m256i threshold = _mm256_sub_epi64(half_mask, negative);
  __m256i q = _mm256_xor_si256(_mm256_srl_epi64(_mm256_xor_si256(y, negative), shift), negative);
  q = _mm256_sub_epi64(q, _mm256_cmpgt_epi64(remainder, threshold));
  q = _mm256_blendv_epi8(q, zero, _mm256_cmpgt_epi64(zero, q));
  const __m256i top = _mm256_set1_epi64x(255);
  return _mm256_blendv_epi8(q, top, _mm256_cmpgt_epi64(q, top));
}

__attribute__((target("avx2"))) inline __m256i Load8(const int32_t* p, int32_t r) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + r));
}

}  // namespace

__attribute__((target("avx2"))) void UnpackColumnAvx2(const neon::UnpackColumnArgs& a) {
  const __m256i rhs_offset = _mm256_set1_epi32(a.rhs_offset);
  const __m256i rhs_sum = _mm256_set1_epi32(a.rhs_sum);
  const __m256i depth = _mm256_set1_epi32(a.depth);
  const __m128i shift = _mm_cvtsi32_si128(a.result_shift);
  const __m256i mask = _mm256_set1_epi64x((int64_t{1} << a.result_shift) - 1);
  const __m256i half_mask = _mm256_srli_epi64(mask, 1);
  int32_t r = 0;
  for (; r + 8 <= a.rows; r += 8) {
    const __m256i lhs_offset = a.lhs_offsets ? Load8(a.lhs_offsets, r) : _mm256_set1_epi32(a.lhs_offset);
    const __m256i result_offset =
        a.result_offsets ? Load8(a.result_offsets, r) : _mm256_set1_epi32(a.result_offset);
    const __m256i multiplier =
        a.result_multipliers ? Load8(a.result_multipliers, r) : _mm256_set1_epi32(a.result_multiplier);
    // 32-bit wrapping, as AddOffsetTerms and the offset of Requantize.
    __m256i x = _mm256_add_epi32(Load8(a.acc, r), _mm256_mullo_epi32(Load8(a.lhs_sums, r), rhs_offset));
    x = _mm256_add_epi32(x, _mm256_mullo_epi32(lhs_offset, rhs_sum));
    x = _mm256_add_epi32(x, _mm256_mullo_epi32(_mm256_mullo_epi32(depth, lhs_offset), rhs_offset));
    x = _mm256_add_epi32(x, result_offset);
    // Signed 64-bit products of the even rows, then of the odd ones.
    const __m256i even = DivideAndClamp(_mm256_mul_epi32(x, multiplier), shift, mask, half_mask);
    const __m256i odd = DivideAndClamp(
        _mm256_mul_epi32(_mm256_srli_epi64(x, 32), _mm256_srli_epi64(multiplier, 32)), shift, mask,
        half_mask);
    const __m256i values = _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));  // rows in order
    const __m256i words = _mm256_packus_epi32(values, values);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const int32_t low = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
    const int32_t high = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
    std::memcpy(a.dst + r, &low, 4);
    std::memcpy(a.dst + r + 4, &high, 4);
  }
  for (; r < a.rows; ++r) {
    const int32_t lhs_offset = a.lhs_offsets ? a.lhs_offsets[r] : a.lhs_offset;
    const int32_t x = AddOffsetTerms(a.acc[r], a.lhs_sums[r], a.rhs_sum, lhs_offset, a.rhs_offset, a.depth);
    a.dst[r] = Requantize(x, a.result_offsets ? a.result_offsets[r] : a.result_offset,
                          a.result_multipliers ? a.result_multipliers[r] : a.result_multiplier,
                          a.result_shift);
  }
}

namespace {

// The transposition of the NEON packer with SSE2 interleaves.
template <int K>
inline void PackCellSse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  const __m128i l0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i l1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + stride));
  const __m128i l2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * stride));
  const __m128i l3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * stride));
  const __m128i z01_lo = _mm_unpacklo_epi8(l0, l1), z01_hi = _mm_unpackhi_epi8(l0, l1);
  const __m128i z23_lo = _mm_unpacklo_epi8(l2, l3), z23_hi = _mm_unpackhi_epi8(l2, l3);
  const __m128i pairs[4] = {_mm_unpacklo_epi16(z01_lo, z23_lo), _mm_unpackhi_epi16(z01_lo, z23_lo),
                            _mm_unpacklo_epi16(z01_hi, z23_hi), _mm_unpackhi_epi16(z01_hi, z23_hi)};
  for (int q = 0; q < 4; ++q) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + (2 * q) * 2 * K), pairs[q]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + (2 * q + 1) * 2 * K),
                     _mm_srli_si128(pairs[q], 8));
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i lines[4] = {l0, l1, l2, l3};
  for (int k = 0; k < 4; ++k) {
    const __m128i sad = _mm_sad_epu8(lines[k], zero);
    sums[k] += _mm_cvtsi128_si32(_mm_add_epi64(sad, _mm_srli_si128(sad, 8)));
  }
}

// A width-contiguous block already holds 4-byte cell halves: the cells of
// depth pair p are the 32-bit words of lines 2p and 2p + 1 interleaved.
// Width sums add the 16 lines vertically in 16 bits (16 x 255 fits).
template <int K>
inline void PackWidthContiguousSse2(const uint8_t* src, int64_t stride, uint8_t* dst,
                                    int32_t* sums) {
  const __m128i zero = _mm_setzero_si128();
  __m128i sum_lo = zero, sum_hi = zero;  // widths 0-7 and 8-11
  for (int p = 0; p < 8; ++p) {
    const uint8_t* first = src + (2 * p) * stride;
    const uint8_t* second = first + stride;
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + p * 2 * K), _mm_unpacklo_epi32(a, b));
    sum_lo = _mm_add_epi16(sum_lo, _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)));
    if (K == 12) {
      int32_t a_tail, b_tail;
      std::memcpy(&a_tail, first + 8, 4);
      std::memcpy(&b_tail, second + 8, 4);
      const __m128i at = _mm_cvtsi32_si128(a_tail), bt = _mm_cvtsi32_si128(b_tail);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + p * 2 * K + 16), _mm_unpacklo_epi32(at, bt));
      sum_hi = _mm_add_epi16(sum_hi, _mm_add_epi16(_mm_unpacklo_epi8(at, zero), _mm_unpacklo_epi8(bt, zero)));
    }
  }
  auto add = [](int32_t* out, __m128i v16) {
    const __m128i v = _mm_unpacklo_epi16(v16, _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out)), v));
  };
  add(sums, sum_lo);
  add(sums + 4, _mm_srli_si128(sum_lo, 8));
  if (K == 12) add(sums + 8, sum_hi);
}

}  // namespace

void PackRegisterBlock12WidthSse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  PackWidthContiguousSse2<12>(src, stride, dst, sums);
}

void PackRegisterBlock8WidthSse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  PackWidthContiguousSse2<8>(src, stride, dst, sums);
}

void PackRegisterBlock12Sse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  for (int c = 0; c < 3; ++c) PackCellSse2<12>(src + 4 * c * stride, stride, dst + 8 * c, sums + 4 * c);
}

void PackRegisterBlock8Sse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  for (int c = 0; c < 2; ++c) PackCellSse2<8>(src + 4 * c * stride, stride, dst + 8 * c, sums + 4 * c);
}

#else  // not x86-64: never selected; the portable bodies keep the contract.

CpuidWords ReadCpuidWords() { return CpuidWords{}; }

void UnpackColumnAvx2(const neon::UnpackColumnArgs& args) { neon::UnpackColumn(args); }

void OneRowDotsAvx2(const uint8_t* a, const uint8_t* b, int64_t ldb, int32_t depth, int32_t cols,
                    int32_t* dots, int32_t* sums) {
  for (int32_t c = 0; c < cols; ++c) {
    uint32_t dot = 0, sum = 0;
    for (int32_t d = 0; d < depth; ++d) {
      dot += uint32_t{a[d]} * b[c * ldb + d];
      sum += b[c * ldb + d];
    }
    dots[c] = static_cast<int32_t>(dot);
    sums[c] = static_cast<int32_t>(sum);
  }
}

void OneRowDotsAvxVnni(const uint8_t* a, const uint8_t* b, int64_t ldb, int32_t depth, int32_t cols,
                       int32_t* dots, int32_t* sums) {
  OneRowDotsAvx2(a, b, ldb, depth, cols, dots, sums);
}

void OneRowDotsAvx512VlVnni(const uint8_t* a, const uint8_t* b, int64_t ldb, int32_t depth,
                            int32_t cols, int32_t* dots, int32_t* sums) {
  OneRowDotsAvx2(a, b, ldb, depth, cols, dots, sums);
}

void Kernel12x8Avx2(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs, const uint8_t* rhs,
                    int64_t start_depth, int64_t run_depth) {
  PortableKernel12x8(dst, dst_col_stride, lhs, rhs, start_depth, run_depth);
}

void Kernel12x8AvxVnni(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs, const uint8_t* rhs,
                       int64_t start_depth, int64_t run_depth) {
  PortableKernel12x8(dst, dst_col_stride, lhs, rhs, start_depth, run_depth);
}

void Kernel12x8Avx512VlVnni(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                            const uint8_t* rhs, int64_t start_depth, int64_t run_depth) {
  PortableKernel12x8(dst, dst_col_stride, lhs, rhs, start_depth, run_depth);
}

void WidenRhsPairs(const uint8_t* packed, int64_t pairs, uint8_t* wide) {
  for (int64_t p = 0; p < pairs; ++p) {
    for (int j = 0; j < 8; ++j) {
      const uint8_t* cell = packed + 16 * p + 8 * (j / 4) + j % 4;
      const uint8_t word[4] = {cell[0], 0, cell[4], 0};
      std::memcpy(wide + 32 * p + 4 * j, word, 4);
    }
  }
}

namespace {

// The 12x8 product over a widened RHS run whose byte for column col at
// depth 2 * p + j (as a 32-bit term) b_at gives.
template <class RhsTerm>
void WideRhsKernelPortable(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                           int64_t start_depth, int64_t run_depth, RhsTerm b_at) {
  uint32_t acc[8][12] = {};
  for (int64_t p = 0; p < run_depth / 2; ++p) {
    for (int col = 0; col < 8; ++col) {
      for (int j = 0; j < 2; ++j) {
        const uint32_t b = b_at(p, col, j);
        for (int row = 0; row < 12; ++row) {
          acc[col][row] += uint32_t{lhs[24 * p + (row / 4) * 8 + j * 4 + row % 4]} * b;
        }
      }
    }
  }
  for (int col = 0; col < 8; ++col) {
    int32_t* out = dst + col * dst_col_stride;
    for (int row = 0; row < 12; ++row) {
      const uint32_t prior = start_depth != 0 ? static_cast<uint32_t>(out[row]) : 0;
      out[row] = static_cast<int32_t>(acc[col][row] + prior);
    }
  }
}

}  // namespace

void Kernel12x8WideRhsAvx2(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                           const uint8_t* wide_rhs, int64_t start_depth, int64_t run_depth) {
  WideRhsKernelPortable(dst, dst_col_stride, lhs, start_depth, run_depth,
                        [&](int64_t p, int col, int j) -> uint32_t {
                          return wide_rhs[32 * p + 4 * col + 2 * j];
                        });
}

void Kernel12x1Avx2(int32_t* dst, const uint8_t* lhs, const uint8_t* rhs, int64_t start_depth,
                    int64_t run_depth) {
  PortableKernel12x1(dst, lhs, rhs, start_depth, run_depth);
}

namespace {

// Signed quads of eight columns, quad q at wide + quad_stride * q.
void WidenRhsSignedQuadsPortable(const uint8_t* packed, int64_t pairs, int64_t quad_stride,
                                 uint8_t* wide) {
  for (int64_t p = 0; p < pairs; ++p) {
    for (int j = 0; j < 8; ++j) {
      const uint8_t* cell = packed + 16 * p + 8 * (j / 4) + j % 4;
      uint8_t* word = wide + quad_stride * (p / 2) + 4 * j + 2 * (p % 2);
      word[0] = cell[0] ^ 0x80;
      word[1] = cell[4] ^ 0x80;
      if (p % 2 == 0) word[2] = word[3] = 0x80;
    }
  }
}

}  // namespace

void WidenRhsSignedQuads(const uint8_t* packed, int64_t pairs, uint8_t* wide) {
  WidenRhsSignedQuadsPortable(packed, pairs, 64, wide);
}

void WidenRhsSignedQuadsCompact(const uint8_t* packed, int64_t pairs, uint8_t* wide) {
  WidenRhsSignedQuadsPortable(packed, pairs, 32, wide);
}

void Kernel12x8SignedQuadRhsAvxVnni(int32_t* dst, int64_t dst_col_stride, const uint8_t* lhs,
                                    const uint8_t* quad_rhs, int64_t start_depth,
                                    int64_t run_depth) {
  WideRhsKernelPortable(dst, dst_col_stride, lhs, start_depth, run_depth,
                        [&](int64_t p, int col, int j) -> uint32_t {
                          const uint8_t byte = quad_rhs[64 * (p / 2) + 4 * col + 2 * (p % 2) + j];
                          return static_cast<uint32_t>(int32_t{static_cast<int8_t>(byte)});
                        });
}

void PackRegisterBlock12Sse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  PackRegisterBlockPortable<12, SideOrder::DepthContiguous>(src, stride, dst, sums);
}

void PackRegisterBlock8Sse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  PackRegisterBlockPortable<8, SideOrder::DepthContiguous>(src, stride, dst, sums);
}

void PackRegisterBlock12WidthSse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  PackRegisterBlockPortable<12, SideOrder::WidthContiguous>(src, stride, dst, sums);
}

void PackRegisterBlock8WidthSse2(const uint8_t* src, int64_t stride, uint8_t* dst, int32_t* sums) {
  PackRegisterBlockPortable<8, SideOrder::WidthContiguous>(src, stride, dst, sums);
}

#endif

}  // namespace x86
}  // namespace pexmul
