#include <cstring>

#include "crypto/bn/bn.h"
#include "crypto/bn/internal.h"
#include "crypto/err.h"

namespace velcrypt {
namespace {
constexpr char kFile[] = "crypto/bn/shift";
}  // namespace

int BN_lshift(BigNum* r, const BigNum* a, int n) {
  if (n < 0) {
    VELCRYPT_PUSH_ERROR(kLibBigNum, kReasonBnNegativeShift, kFile);
    return 0;
  }
  if (a->used == 0) {
    BN_set_zero(r);
    return 1;
  }
  const int nw = n / 64;
  const int lb = n % 64;
  const int used = a->used;
  if (!BN_reserve_words(r, used + nw + 1)) return 0;
  const BigNumWord* f = a->words;
  BigNumWord* t = r->words;
  const int negative = a->negative;
  t[used + nw] = 0;
  // From the top down, so that r may be a.
  if (lb == 0) {
    for (int i = used - 1; i >= 0; --i) t[nw + i] = f[i];
  } else {
    const int rb = 64 - lb;
    for (int i = used - 1; i >= 0; --i) {
      const BigNumWord l = f[i];
      t[nw + i + 1] |= l >> rb;
      t[nw + i] = l << lb;
    }
  }
  if (nw > 0) std::memset(t, 0, sizeof(BigNumWord) * static_cast<size_t>(nw));
  r->used = used + nw + 1;
  r->negative = negative;
  BN_trim(r);
  return 1;
}

int BN_rshift(BigNum* r, const BigNum* a, int n) {
  if (n < 0) {
    VELCRYPT_PUSH_ERROR(kLibBigNum, kReasonBnNegativeShift, kFile);
    return 0;
  }
  const int nw = n / 64;
  const int rb = n % 64;
  if (a->used == 0 || nw >= a->used) {
    BN_set_zero(r);
    return 1;
  }
  if (r == a && n == 0) return 1;
  const int result_used = (BN_bit_length(a) - n + 63) / 64;
  if (result_used <= 0) {
    BN_set_zero(r);
    return 1;
  }
  if (r != a && !BN_reserve_words(r, result_used)) return 0;
  const int negative = a->negative;
  const BigNumWord* f = a->words + nw;
  BigNumWord* t = r->words;
  const int j = a->used - nw;
  // From the bottom up, so that r may be a.
  if (rb == 0) {
    for (int i = 0; i < j; ++i) t[i] = f[i];
  } else {
    const int lb = 64 - rb;
    BigNumWord l = f[0];
    for (int i = 1; i < j; ++i) {
      const BigNumWord low = l >> rb;
      l = f[i];
      t[i - 1] = low | (l << lb);
    }
    l >>= rb;
    if (l != 0) t[j - 1] = l;
  }
  r->used = result_used;
  r->negative = negative;
  BN_trim(r);
  return 1;
}

}  // namespace velcrypt
