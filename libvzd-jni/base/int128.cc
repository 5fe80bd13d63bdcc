/*
 * Implements the multiplication and long division of Uint128 from 64-bit operations, with shift
 * helpers private to this file.
 */
#include "base/int128.h"

#include <stdlib.h>

namespace {

// The value must not be zero, as __builtin_clzll(0) is undefined; DivMod calls this only with
// dividend > divisor > 0.
int HighestBit(Uint128 v) {
  if (v.hi() != 0) return 127 - __builtin_clzll(v.hi());
  return 63 - __builtin_clzll(v.lo());
}

Uint128 ShiftLeft(Uint128 v, int n) {
  // Without this exit, n = 0 would shift a 64-bit word by 64 below, which is undefined. n must
  // stay under 128.
  if (n == 0) return v;
  if (n >= 64) return Uint128(v.lo() << (n - 64), 0);
  return Uint128((v.hi() << n) | (v.lo() >> (64 - n)), v.lo() << n);
}

Uint128 ShiftRight1(Uint128 v) { return Uint128(v.hi() >> 1, (v.lo() >> 1) | (v.hi() << 63)); }

}  // namespace

Uint128 operator*(Uint128 a, Uint128 b) {
  // 64x64 -> 128 from 32-bit halves, plus the cross terms of the high words.
  const uint64_t a32 = a.lo() >> 32, a00 = a.lo() & 0xffffffff;
  const uint64_t b32 = b.lo() >> 32, b00 = b.lo() & 0xffffffff;
  // The product of the two high words is left out: it is a multiple of 2^128.
  Uint128 result(a.hi() * b.lo() + a.lo() * b.hi() + a32 * b32, a00 * b00);
  result = result + Uint128(a32 * b00 >> 32, a32 * b00 << 32);
  result = result + Uint128(a00 * b32 >> 32, a00 * b32 << 32);
  return result;
}

void Uint128::DivMod(Uint128 dividend, Uint128 divisor, Uint128* quotient, Uint128* remainder) {
  if (divisor == Uint128(0)) abort();
  if (divisor > dividend) {
    *quotient = 0;
    *remainder = dividend;
    return;
  }
  if (divisor == dividend) {
    *quotient = 1;
    *remainder = 0;
    return;
  }
  Uint128 denominator = divisor;
  Uint128 q = 0;
  // Lines up the top bits, then subtracts and halves. For 100 / 7 the shift is 6 - 2 = 4; the
  // denominators 112, 56, 28, 14 and 7 give the bits 01110, so the quotient is 14 and the
  // remainder 2.
  const int shift = HighestBit(dividend) - HighestBit(divisor);
  denominator = ShiftLeft(denominator, shift);
  for (int i = 0; i <= shift; ++i) {
    q = ShiftLeft(q, 1);
    if (dividend >= denominator) {
      dividend = dividend - denominator;
      q = q + Uint128(1);
    }
    denominator = ShiftRight1(denominator);
  }
  *quotient = q;
  *remainder = dividend;
}
