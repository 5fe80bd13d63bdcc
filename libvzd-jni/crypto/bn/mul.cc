// Multiplication: an 8x8 column product, Karatsuba from 16 words per operand
// when the lengths are within one word of each other, schoolbook otherwise.
#include <cstring>
#include <utility>

#include "crypto/bn/bn.h"
#include "crypto/bn/internal.h"

namespace velcrypt {
namespace {

using Wide = unsigned __int128;

// One step of the column product: (c2, c1, c0) += a * b.
inline void MultiplyAccumulate(BigNumWord a, BigNumWord b, BigNumWord& c0, BigNumWord& c1,
                               BigNumWord& c2) {
  const Wide p = static_cast<Wide>(a) * b;
  const BigNumWord low = static_cast<BigNumWord>(p);
  BigNumWord high = static_cast<BigNumWord>(p >> 64);
  c0 += low;
  high += c0 < low ? 1 : 0;  // cannot wrap: high <= 2^64 - 2
  c1 += high;
  c2 += c1 < high ? 1 : 0;
}

// Column k of the 8x8 product: every a[i] * b[k - i], then the column word
// is stored and the accumulator shifts down a word. Fully unrolled.
template <int K>
inline void EightByEightColumn(BigNumWord* r, const BigNumWord* a, const BigNumWord* b,
                               BigNumWord& c0, BigNumWord& c1, BigNumWord& c2) {
  constexpr int kLow = K < 8 ? 0 : K - 7;
  constexpr int kHigh = K < 8 ? K : 7;
#pragma GCC unroll 8
  for (int i = kLow; i <= kHigh; ++i) MultiplyAccumulate(a[i], b[K - i], c0, c1, c2);
  r[K] = c0;
  c0 = c1;
  c1 = c2;
  c2 = 0;
}

template <int... K>
inline void EightByEightColumns(BigNumWord* r, const BigNumWord* a, const BigNumWord* b,
                                std::integer_sequence<int, K...>) {
  BigNumWord c0 = 0, c1 = 0, c2 = 0;
  (EightByEightColumn<K>(r, a, b, c0, c1, c2), ...);
  r[15] = c0;
}

void ZeroWords(BigNumWord* r, int n) {
  if (n > 0) std::memset(r, 0, sizeof(BigNumWord) * static_cast<size_t>(n));
}

// Adds `carry` at r[0] and ripples it upward. The product always fits its
// result area, so the ripple stops inside it.
void RippleCarry(BigNumWord* r, BigNumWord carry) {
  if (carry == 0) return;
  const BigNumWord before = *r;
  *r = before + carry;
  if (*r >= before) return;
  do {
    ++r;
  } while (++*r == 0);
}

// Forms abs(a_low - a_high) in t[0..h) and abs(b_high - b_low) in t[h..2h),
// where the low halves have h words and the high halves ta and tb words.
// Returns -1, 0 or +1 for the sign of the product of the two differences
// (0 when either is zero).
int HalfDifferences(BigNumWord* t, const BigNumWord* a, const BigNumWord* b, int h, int ta,
                    int tb) {
  const int c1 = BN_compare_words_part(a, a + h, ta, h - ta);
  const int c2 = BN_compare_words_part(b + h, b, tb, tb - h);
  if (c1 > 0) {
    bn_words_sub_part(t, a, a + h, ta, h - ta);
  } else if (c1 < 0) {
    bn_words_sub_part(t, a + h, a, ta, ta - h);
  }
  if (c2 > 0) {
    bn_words_sub_part(t + h, b + h, b, tb, tb - h);
  } else if (c2 < 0) {
    bn_words_sub_part(t + h, b, b + h, tb, h - tb);
  }
  if (c1 == 0 || c2 == 0) return 0;
  return (c1 < 0) != (c2 < 0) ? -1 : 1;
}

// r holds low (n2 words at r) and high (n2 words at r + n2); the middle
// product sits at t + n2. Adds low + high +- middle at word n2 / 2.
void CombineHalves(BigNumWord* r, BigNumWord* t, int n2, int sign) {
  const int h = n2 / 2;
  BigNumWord carry = bn_words_add(t, r, r + n2, n2);
  if (sign < 0) {
    carry -= bn_words_sub(t + n2, t, t + n2, n2);
  } else {
    carry += bn_words_add(t + n2, t + n2, t, n2);
  }
  carry += bn_words_add(r + h, r + h, t + n2, n2);
  RippleCarry(r + h + n2, carry);
}

void bn_mul_karatsuba(BigNumWord* r, const BigNumWord* a, const BigNumWord* b, int n2, int da,
                      int db, BigNumWord* t);

// a has h + ta words, b has h + tb words (0 <= ta, tb < h, |ta - tb| <= 1);
// r gets 4h words.
void bn_mul_karatsuba_part(BigNumWord* r, const BigNumWord* a, const BigNumWord* b, int h,
                           int ta, int tb, BigNumWord* t) {
  const int n2 = 2 * h;
  if (h < 8) {
    bn_mul_schoolbook(r, a, h + ta, b, h + tb);
    ZeroWords(r + n2 + ta + tb, n2 - ta - tb);
    return;
  }
  const int sign = HalfDifferences(t, a, b, h, ta, tb);
  BigNumWord* p = t + 2 * n2;
  if (h == 8) {
    if (sign != 0) {
      bn_mul_8x8(t + n2, t, t + h);
    } else {
      ZeroWords(t + n2, n2);
    }
    bn_mul_8x8(r, a, b);
    bn_mul_schoolbook(r + n2, a + h, ta, b + h, tb);
    ZeroWords(r + 2 * n2 - (n2 - ta - tb), n2 - ta - tb);
  } else {
    if (sign != 0) {
      bn_mul_karatsuba(t + n2, t, t + h, h, 0, 0, p);
    } else {
      ZeroWords(t + n2, n2);
    }
    bn_mul_karatsuba(r, a, b, h, 0, 0, p);
    // The high halves: ta and tb words.
    int i = h / 2;
    const int j = (ta > tb ? ta : tb) - i;
    if (j == 0) {
      bn_mul_karatsuba(r + n2, a + h, b + h, i, ta - i, tb - i, p);
    } else if (j > 0) {
      bn_mul_karatsuba_part(r + n2, a + h, b + h, i, ta - i, tb - i, p);
    } else if (ta < 16 && tb < 16) {
      bn_mul_schoolbook(r + n2, a + h, ta, b + h, tb);
    } else {
      for (;;) {
        i /= 2;
        if (i < ta || i < tb) {
          bn_mul_karatsuba_part(r + n2, a + h, b + h, i, ta - i, tb - i, p);
          break;
        }
        if (i == ta || i == tb) {
          bn_mul_karatsuba(r + n2, a + h, b + h, i, ta - i, tb - i, p);
          break;
        }
      }
    }
    ZeroWords(r + n2 + ta + tb, n2 - ta - tb);
  }
  CombineHalves(r, t, n2, sign);
}

// a has n2 + da words, b has n2 + db words (n2 even, da, db <= 0); r gets
// 2 * n2 words; t needs 4 * n2 words.
void bn_mul_karatsuba(BigNumWord* r, const BigNumWord* a, const BigNumWord* b, int n2, int da,
                      int db, BigNumWord* t) {
  if (n2 == 8 && da == 0 && db == 0) {
    bn_mul_8x8(r, a, b);
    return;
  }
  if (n2 < 16) {
    bn_mul_schoolbook(r, a, n2 + da, b, n2 + db);
    ZeroWords(r + 2 * n2 + da + db, -(da + db));
    return;
  }
  const int h = n2 / 2;
  const int sign = HalfDifferences(t, a, b, h, h + da, h + db);
  BigNumWord* p = t + 2 * n2;
  if (sign == 0) {
    ZeroWords(t + n2, n2);
  } else if (h == 8 && da == 0 && db == 0) {
    bn_mul_8x8(t + n2, t, t + h);
  } else {
    bn_mul_karatsuba(t + n2, t, t + h, h, 0, 0, p);
  }
  if (h == 8 && da == 0 && db == 0) {
    bn_mul_8x8(r, a, b);
    bn_mul_8x8(r + n2, a + h, b + h);
  } else {
    bn_mul_karatsuba(r, a, b, h, 0, 0, p);
    bn_mul_karatsuba(r + n2, a + h, b + h, h, da, db, p);
  }
  CombineHalves(r, t, n2, sign);
}

int LargestPowerOfTwoAtMost(int n) {
  int j = 1;
  while (j <= n / 2) j *= 2;
  return j;
}

}  // namespace

void bn_mul_8x8(BigNumWord* r, const BigNumWord* a, const BigNumWord* b) {
  EightByEightColumns(r, a, b, std::make_integer_sequence<int, 15>{});
}

void bn_mul_schoolbook(BigNumWord* r, const BigNumWord* a, int na, const BigNumWord* b, int nb) {
  if (na < nb) {
    const BigNumWord* t = a;
    a = b;
    b = t;
    const int n = na;
    na = nb;
    nb = n;
  }
  if (nb <= 0) {
    ZeroWords(r, na);
    return;
  }
  r[na] = bn_words_mul(r, a, na, b[0]);
  for (int i = 1; i < nb; ++i) r[na + i] = bn_words_mul_add(r + i, a, na, b[i]);
}

int BN_mul(BigNum* r, const BigNum* a, const BigNum* b, BigNumScratch* scratch) {
  const int al = a->used;
  const int bl = b->used;
  if (al == 0 || bl == 0) {
    BN_set_zero(r);
    return 1;
  }
  int ok = 0;
  BN_scratch_begin(scratch);
  BigNum* rr = (r == a || r == b) ? BN_scratch_take(scratch) : r;
  if (rr != nullptr) {
    const int negative = a->negative ^ b->negative;
    if (al == 8 && bl == 8) {
      ok = BN_reserve_words(rr, 16);
      if (ok) bn_mul_8x8(rr->words, a->words, b->words);
    } else if (al >= 16 && bl >= 16 && al - bl >= -1 && al - bl <= 1) {
      const int j = LargestPowerOfTwoAtMost(bl == al + 1 ? bl : al);
      BigNum* t = BN_scratch_take(scratch);
      if (t != nullptr) {
        if (al <= j && bl <= j) {
          ok = BN_reserve_words(rr, 4 * j) && BN_reserve_words(t, 4 * j);
          if (ok) bn_mul_karatsuba(rr->words, a->words, b->words, j, al - j, bl - j, t->words);
        } else {
          ok = BN_reserve_words(rr, 8 * j) && BN_reserve_words(t, 8 * j);
          if (ok) {
            bn_mul_karatsuba_part(rr->words, a->words, b->words, j, al - j, bl - j, t->words);
          }
        }
      }
    } else {
      ok = BN_reserve_words(rr, al + bl);
      if (ok) bn_mul_schoolbook(rr->words, a->words, al, b->words, bl);
    }
    if (ok) {
      rr->used = al + bl;
      rr->negative = negative;
      BN_trim(rr);
      if (rr != r && BN_assign(r, rr) == nullptr) ok = 0;
    }
  }
  BN_scratch_end(scratch);
  return ok;
}

}  // namespace velcrypt
