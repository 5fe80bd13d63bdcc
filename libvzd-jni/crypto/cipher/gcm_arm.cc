// GHASH on the 64-bit ARM polynomial multiply (PMULL). The same method as
// the x86 routine: byte-reversed values, Karatsuba products, a one-bit left
// shift for GCM's reflected bit order and reduction modulo
// x^128 + x^7 + x^2 + x + 1; four blocks per step with H^4..H, then two,
// then one. Table: H, H^2, their folds, H^3, H^4, their folds.
#include "crypto/cpu.h"

#if VELCRYPT_ARM_ROUTINES

#include <arm_neon.h>

#include "crypto/cipher/gcm.h"

namespace velcrypt {
namespace {

using V = uint8x16_t;

inline V Zero() { return vdupq_n_u8(0); }
inline V Xor(V a, V b) { return veorq_u8(a, b); }
inline V Or(V a, V b) { return vorrq_u8(a, b); }
// Whole-vector byte shifts towards the high (left) or low (right) end.
template <int N>
inline V ShiftLeftBytes(V v) {
  return vextq_u8(Zero(), v, 16 - N);
}
template <int N>
inline V ShiftRightBytes(V v) {
  return vextq_u8(v, Zero(), N);
}
template <int N>
inline V ShiftLeft32(V v) {
  return vreinterpretq_u8_u32(vshlq_n_u32(vreinterpretq_u32_u8(v), N));
}
template <int N>
inline V ShiftRight32(V v) {
  return vreinterpretq_u8_u32(vshrq_n_u32(vreinterpretq_u32_u8(v), N));
}

inline V ByteReverse(V v) {
  const V r = vrev64q_u8(v);
  return vextq_u8(r, r, 8);
}

inline V Fold(V v) { return Xor(v, vextq_u8(v, v, 8)); }

inline poly64_t Lane(V v, int lane) {
  return lane == 0 ? vgetq_lane_p64(vreinterpretq_p64_u8(v), 0)
                   : vgetq_lane_p64(vreinterpretq_p64_u8(v), 1);
}

inline V Clmul(poly64_t a, poly64_t b) { return vreinterpretq_u8_p128(vmull_p64(a, b)); }

struct Product {
  V lo = Zero();
  V hi = Zero();
  V mid = Zero();
};

// Accumulates a * b unreduced; `fold_lane` names the lane of `b_fold` that
// holds b.lo ^ b.hi.
inline void MultiplyAccumulate(Product* p, V a, V b, V b_fold, int fold_lane) {
  p->lo = Xor(p->lo, Clmul(Lane(a, 0), Lane(b, 0)));
  p->hi = Xor(p->hi, Clmul(Lane(a, 1), Lane(b, 1)));
  p->mid = Xor(p->mid, Clmul(Lane(Fold(a), 0), Lane(b_fold, fold_lane)));
}

inline V Reduce(const Product& p) {
  const V mid = Xor(p.mid, Xor(p.lo, p.hi));
  V lo = Xor(p.lo, ShiftLeftBytes<8>(mid));
  V hi = Xor(p.hi, ShiftRightBytes<8>(mid));
  // Shift the 256-bit product left by one bit.
  V lo_carry = ShiftRight32<31>(lo);
  V hi_carry = ShiftRight32<31>(hi);
  lo = ShiftLeft32<1>(lo);
  hi = ShiftLeft32<1>(hi);
  const V cross = ShiftRightBytes<12>(lo_carry);
  hi_carry = ShiftLeftBytes<4>(hi_carry);
  lo_carry = ShiftLeftBytes<4>(lo_carry);
  lo = Or(lo, lo_carry);
  hi = Or(Or(hi, hi_carry), cross);
  // Reduce the low half into the high half.
  V a = Xor(Xor(ShiftLeft32<31>(lo), ShiftLeft32<30>(lo)), ShiftLeft32<25>(lo));
  const V spill = ShiftRightBytes<4>(a);
  a = ShiftLeftBytes<12>(a);
  lo = Xor(lo, a);
  V b = Xor(Xor(ShiftRight32<1>(lo), ShiftRight32<2>(lo)), ShiftRight32<7>(lo));
  b = Xor(b, spill);
  lo = Xor(lo, b);
  return Xor(hi, lo);
}

inline V Entry(const U128 table[16], int i) {
  return vld1q_u8(reinterpret_cast<const uint8_t*>(&table[i]));
}

}  // namespace

void GhashPmullSetup(U128 table[16], const U128& h) {
  const V hv = vreinterpretq_u8_u64(vcombine_u64(vcreate_u64(h.lo), vcreate_u64(h.hi)));
  const V h_fold = Fold(hv);
  Product square;
  MultiplyAccumulate(&square, hv, hv, h_fold, 0);
  const V h2 = Reduce(square);
  const V folds = vextq_u8(vextq_u8(h_fold, h_fold, 8), Fold(h2), 8);
  Product cube;
  MultiplyAccumulate(&cube, h2, hv, h_fold, 0);
  const V h3 = Reduce(cube);
  Product fourth;
  MultiplyAccumulate(&fourth, h2, h2, Fold(h2), 0);
  const V h4 = Reduce(fourth);
  const V h3_fold = Fold(h3);
  const V folds34 = vextq_u8(vextq_u8(h3_fold, h3_fold, 8), Fold(h4), 8);
  vst1q_u8(reinterpret_cast<uint8_t*>(&table[0]), hv);
  vst1q_u8(reinterpret_cast<uint8_t*>(&table[1]), h2);
  vst1q_u8(reinterpret_cast<uint8_t*>(&table[2]), folds);
  vst1q_u8(reinterpret_cast<uint8_t*>(&table[3]), h3);
  vst1q_u8(reinterpret_cast<uint8_t*>(&table[4]), h4);
  vst1q_u8(reinterpret_cast<uint8_t*>(&table[5]), folds34);
}

void GhashPmullMultiply(uint8_t xi[16], const U128 table[16]) {
  Product p;
  MultiplyAccumulate(&p, ByteReverse(vld1q_u8(xi)), Entry(table, 0), Entry(table, 2), 0);
  vst1q_u8(xi, ByteReverse(Reduce(p)));
}

void GhashPmullBlocks(uint8_t xi[16], const U128 table[16], const uint8_t* in, size_t length) {
  const V h = Entry(table, 0);
  const V h2 = Entry(table, 1);
  const V folds = Entry(table, 2);
  V x = ByteReverse(vld1q_u8(xi));
  if (length >= 64) {
    const V h3 = Entry(table, 3);
    const V h4 = Entry(table, 4);
    const V folds34 = Entry(table, 5);
    for (; length >= 64; in += 64, length -= 64) {
      Product p;
      MultiplyAccumulate(&p, Xor(x, ByteReverse(vld1q_u8(in))), h4, folds34, 1);
      MultiplyAccumulate(&p, ByteReverse(vld1q_u8(in + 16)), h3, folds34, 0);
      MultiplyAccumulate(&p, ByteReverse(vld1q_u8(in + 32)), h2, folds, 1);
      MultiplyAccumulate(&p, ByteReverse(vld1q_u8(in + 48)), h, folds, 0);
      x = Reduce(p);
    }
  }
  for (; length >= 32; in += 32, length -= 32) {
    Product p;
    MultiplyAccumulate(&p, Xor(x, ByteReverse(vld1q_u8(in))), h2, folds, 1);
    MultiplyAccumulate(&p, ByteReverse(vld1q_u8(in + 16)), h, folds, 0);
    x = Reduce(p);
  }
  if (length >= 16) {
    Product p;
    MultiplyAccumulate(&p, Xor(x, ByteReverse(vld1q_u8(in))), h, folds, 0);
    x = Reduce(p);
  }
  vst1q_u8(xi, ByteReverse(x));
}

}  // namespace velcrypt

#endif  // VELCRYPT_ARM_ROUTINES
