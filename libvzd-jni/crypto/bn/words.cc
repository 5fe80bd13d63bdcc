// Word-array kernels: four words per loop step, then the rest one at a time.
#include "crypto/bn/internal.h"

namespace velcrypt {
namespace {

using Wide = unsigned __int128;

inline BigNumWord AddWithCarry(BigNumWord a, BigNumWord b, BigNumWord* carry) {
  const BigNumWord s = a + *carry;
  BigNumWord c = s < a ? 1 : 0;
  const BigNumWord t = s + b;
  c += t < s ? 1 : 0;
  *carry = c;
  return t;
}

inline BigNumWord SubWithBorrow(BigNumWord a, BigNumWord b, BigNumWord* borrow) {
  const BigNumWord t = a - b - *borrow;
  *borrow = (a < b || (a == b && *borrow != 0)) ? 1 : 0;
  return t;
}

inline BigNumWord MulWord(BigNumWord a, BigNumWord w, BigNumWord* carry) {
  const Wide p = static_cast<Wide>(a) * w + *carry;
  *carry = static_cast<BigNumWord>(p >> 64);
  return static_cast<BigNumWord>(p);
}

inline BigNumWord MulAddWord(BigNumWord r, BigNumWord a, BigNumWord w, BigNumWord* carry) {
  const Wide p = static_cast<Wide>(a) * w + r + *carry;
  *carry = static_cast<BigNumWord>(p >> 64);
  return static_cast<BigNumWord>(p);
}

}  // namespace

BigNumWord bn_words_add(BigNumWord* r, const BigNumWord* a, const BigNumWord* b, int n) {
  BigNumWord carry = 0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    r[i] = AddWithCarry(a[i], b[i], &carry);
    r[i + 1] = AddWithCarry(a[i + 1], b[i + 1], &carry);
    r[i + 2] = AddWithCarry(a[i + 2], b[i + 2], &carry);
    r[i + 3] = AddWithCarry(a[i + 3], b[i + 3], &carry);
  }
  for (; i < n; ++i) r[i] = AddWithCarry(a[i], b[i], &carry);
  return carry;
}

BigNumWord bn_words_sub(BigNumWord* r, const BigNumWord* a, const BigNumWord* b, int n) {
  BigNumWord borrow = 0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    r[i] = SubWithBorrow(a[i], b[i], &borrow);
    r[i + 1] = SubWithBorrow(a[i + 1], b[i + 1], &borrow);
    r[i + 2] = SubWithBorrow(a[i + 2], b[i + 2], &borrow);
    r[i + 3] = SubWithBorrow(a[i + 3], b[i + 3], &borrow);
  }
  for (; i < n; ++i) r[i] = SubWithBorrow(a[i], b[i], &borrow);
  return borrow;
}

BigNumWord bn_words_mul(BigNumWord* r, const BigNumWord* a, int n, BigNumWord w) {
  BigNumWord carry = 0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    r[i] = MulWord(a[i], w, &carry);
    r[i + 1] = MulWord(a[i + 1], w, &carry);
    r[i + 2] = MulWord(a[i + 2], w, &carry);
    r[i + 3] = MulWord(a[i + 3], w, &carry);
  }
  for (; i < n; ++i) r[i] = MulWord(a[i], w, &carry);
  return carry;
}

BigNumWord bn_words_mul_add(BigNumWord* r, const BigNumWord* a, int n, BigNumWord w) {
  BigNumWord carry = 0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    r[i] = MulAddWord(r[i], a[i], w, &carry);
    r[i + 1] = MulAddWord(r[i + 1], a[i + 1], w, &carry);
    r[i + 2] = MulAddWord(r[i + 2], a[i + 2], w, &carry);
    r[i + 3] = MulAddWord(r[i + 3], a[i + 3], w, &carry);
  }
  for (; i < n; ++i) r[i] = MulAddWord(r[i], a[i], w, &carry);
  return carry;
}

int BN_compare_words_part(const BigNumWord* a, const BigNumWord* b, int common, int extra) {
  for (int i = common - extra - 1; extra < 0 && i >= common; --i) {
    if (b[i] != 0) return -1;
  }
  for (int i = common + extra - 1; extra > 0 && i >= common; --i) {
    if (a[i] != 0) return 1;
  }
  for (int i = common - 1; i >= 0; --i) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

BigNumWord bn_words_sub_part(BigNumWord* r, const BigNumWord* a, const BigNumWord* b,
                             int common, int extra) {
  BigNumWord borrow = bn_words_sub(r, a, b, common);
  for (int i = common; i < common - extra; ++i) r[i] = SubWithBorrow(0, b[i], &borrow);
  for (int i = common; i < common + extra; ++i) r[i] = SubWithBorrow(a[i], 0, &borrow);
  return borrow;
}

}  // namespace velcrypt
