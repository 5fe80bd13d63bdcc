// GHASH on the x86 carry-less multiply. Values are held byte-reversed, so a
// vector's 128-bit integer is the big-endian field element; products are
// formed by Karatsuba, shifted one bit left (GCM's reflected bit order) and
// reduced modulo x^128 + x^7 + x^2 + x + 1. The bulk routine folds four
// blocks per step with H^4..H and reduces once, then two, then one.
// Table: H, H^2, their folds, H^3, H^4, their folds.
#include "crypto/cpu.h"

#if VELCRYPT_X86_ROUTINES

#include <immintrin.h>

#include "crypto/cipher/gcm.h"

namespace velcrypt {
namespace {

inline __m128i ByteReverse(__m128i v) {
  const __m128i mask = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(v, mask);
}

inline __m128i LoadReversed(const uint8_t* p) {
  return ByteReverse(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

inline void StoreReversed(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), ByteReverse(v));
}

inline __m128i Fold(__m128i v) { return _mm_xor_si128(v, _mm_shuffle_epi32(v, 0x4e)); }

struct Product {
  __m128i lo = _mm_setzero_si128();
  __m128i hi = _mm_setzero_si128();
  __m128i mid = _mm_setzero_si128();
};

// Accumulates a * b unreduced; `b_fold` holds b.lo ^ b.hi in the qword
// that `fold_select` picks (0x00 low, 0x10 high).
template <int kFoldSelect>
inline void MultiplyAccumulate(Product* p, __m128i a, __m128i b, __m128i b_fold) {
  p->lo = _mm_xor_si128(p->lo, _mm_clmulepi64_si128(a, b, 0x00));
  p->hi = _mm_xor_si128(p->hi, _mm_clmulepi64_si128(a, b, 0x11));
  p->mid = _mm_xor_si128(p->mid, _mm_clmulepi64_si128(Fold(a), b_fold, kFoldSelect));
}

inline __m128i Reduce(const Product& p) {
  const __m128i mid = _mm_xor_si128(p.mid, _mm_xor_si128(p.lo, p.hi));
  __m128i lo = _mm_xor_si128(p.lo, _mm_slli_si128(mid, 8));
  __m128i hi = _mm_xor_si128(p.hi, _mm_srli_si128(mid, 8));
  // Shift the 256-bit product left by one bit.
  __m128i lo_carry = _mm_srli_epi32(lo, 31);
  __m128i hi_carry = _mm_srli_epi32(hi, 31);
  lo = _mm_slli_epi32(lo, 1);
  hi = _mm_slli_epi32(hi, 1);
  const __m128i cross = _mm_srli_si128(lo_carry, 12);
  hi_carry = _mm_slli_si128(hi_carry, 4);
  lo_carry = _mm_slli_si128(lo_carry, 4);
  lo = _mm_or_si128(lo, lo_carry);
  hi = _mm_or_si128(_mm_or_si128(hi, hi_carry), cross);
  // Reduce the low half into the high half.
  __m128i a = _mm_xor_si128(_mm_xor_si128(_mm_slli_epi32(lo, 31), _mm_slli_epi32(lo, 30)),
                            _mm_slli_epi32(lo, 25));
  const __m128i spill = _mm_srli_si128(a, 4);
  a = _mm_slli_si128(a, 12);
  lo = _mm_xor_si128(lo, a);
  __m128i b = _mm_xor_si128(_mm_xor_si128(_mm_srli_epi32(lo, 1), _mm_srli_epi32(lo, 2)),
                            _mm_srli_epi32(lo, 7));
  b = _mm_xor_si128(b, spill);
  lo = _mm_xor_si128(lo, b);
  return _mm_xor_si128(hi, lo);
}

inline __m128i Entry(const U128 table[16], int i) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&table[i]));
}

}  // namespace

void GhashPmullSetup(U128 table[16], const U128& h) {
  const __m128i hv = _mm_set_epi64x(static_cast<long long>(h.hi), static_cast<long long>(h.lo));
  const __m128i h_fold = Fold(hv);
  Product square;
  MultiplyAccumulate<0x00>(&square, hv, hv, h_fold);
  const __m128i h2 = Reduce(square);
  const __m128i folds = _mm_unpacklo_epi64(h_fold, Fold(h2));
  Product cube;
  MultiplyAccumulate<0x00>(&cube, h2, hv, h_fold);
  const __m128i h3 = Reduce(cube);
  Product fourth;
  MultiplyAccumulate<0x00>(&fourth, h2, h2, Fold(h2));
  const __m128i h4 = Reduce(fourth);
  const __m128i folds34 = _mm_unpacklo_epi64(Fold(h3), Fold(h4));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&table[0]), hv);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&table[1]), h2);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&table[2]), folds);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&table[3]), h3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&table[4]), h4);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&table[5]), folds34);
}

void GhashPmullMultiply(uint8_t xi[16], const U128 table[16]) {
  Product p;
  MultiplyAccumulate<0x00>(&p, LoadReversed(xi), Entry(table, 0), Entry(table, 2));
  StoreReversed(xi, Reduce(p));
}

void GhashPmullBlocks(uint8_t xi[16], const U128 table[16], const uint8_t* in, size_t length) {
  const __m128i h = Entry(table, 0);
  const __m128i h2 = Entry(table, 1);
  const __m128i folds = Entry(table, 2);
  __m128i x = LoadReversed(xi);
  if (length >= 64) {
    const __m128i h3 = Entry(table, 3);
    const __m128i h4 = Entry(table, 4);
    const __m128i folds34 = Entry(table, 5);
    for (; length >= 64; in += 64, length -= 64) {
      Product p;
      MultiplyAccumulate<0x10>(&p, _mm_xor_si128(x, LoadReversed(in)), h4, folds34);
      MultiplyAccumulate<0x00>(&p, LoadReversed(in + 16), h3, folds34);
      MultiplyAccumulate<0x10>(&p, LoadReversed(in + 32), h2, folds);
      MultiplyAccumulate<0x00>(&p, LoadReversed(in + 48), h, folds);
      x = Reduce(p);
    }
  }
  for (; length >= 32; in += 32, length -= 32) {
    Product p;
    MultiplyAccumulate<0x10>(&p, _mm_xor_si128(x, LoadReversed(in)), h2, folds);
    MultiplyAccumulate<0x00>(&p, LoadReversed(in + 16), h, folds);
    x = Reduce(p);
  }
  if (length >= 16) {
    Product p;
    MultiplyAccumulate<0x00>(&p, _mm_xor_si128(x, LoadReversed(in)), h, folds);
    x = Reduce(p);
  }
  StoreReversed(xi, x);
}

}  // namespace velcrypt

#endif  // VELCRYPT_X86_ROUTINES
