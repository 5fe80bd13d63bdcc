// Signed addition and subtraction on magnitudes.
#include "crypto/bn/bn.h"
#include "crypto/bn/internal.h"
#include "crypto/err.h"

namespace velcrypt {
namespace {
constexpr char kFile[] = "crypto/bn/add";
}  // namespace

// Relies on trimmed numbers: a longer word count means a larger value only if the top word is not
// zero. Signs are ignored, and only the sign of the result has a meaning.
int BN_compare_magnitude(const BigNum* a, const BigNum* b) {
  if (a->used != b->used) return a->used - b->used;
  for (int i = a->used - 1; i >= 0; --i) {
    if (a->words[i] != b->words[i]) return a->words[i] > b->words[i] ? 1 : -1;
  }
  return 0;
}

// r may be a or b, as its count and sign are written only at the end.
int BN_add_magnitudes(BigNum* r, const BigNum* a, const BigNum* b) {
  if (a->used < b->used) {
    const BigNum* t = a;
    a = b;
    b = t;
  }
  const int max = a->used;
  const int min = b->used;
  // One extra word leaves room for a final carry.
  if (!BN_reserve_words(r, max + 1)) return 0;
  // Pointers are read after the reserve, which may move r (and so a or b).
  const BigNumWord* ap = a->words;
  BigNumWord* rp = r->words;
  BigNumWord carry = bn_words_add(rp, ap, b->words, min);
  int i = min;
  for (; i < max && carry != 0; ++i) {
    // A word of all ones wraps to 0 and passes the carry on; any other word ends it, and the rest
    // is copied.
    const BigNumWord t = ap[i] + 1;
    rp[i] = t;
    carry = t == 0 ? 1 : 0;
  }
  for (; i < max; ++i) rp[i] = ap[i];
  rp[max] = carry;
  // The carry word is written in either case but counted only when it is 1.
  r->used = max + static_cast<int>(carry);
  r->negative = 0;
  return 1;
}

// Needs abs(a) >= abs(b) and returns 0 otherwise, so callers compare first.
int BN_sub_magnitudes(BigNum* r, const BigNum* a, const BigNum* b) {
  const int max = a->used;
  const int min = b->used;
  if (max < min) {
    VELCRYPT_PUSH_ERROR(kLibBigNum, kReasonBnShortFirstOperand, kFile);
    return 0;
  }
  if (!BN_reserve_words(r, max)) return 0;
  const BigNumWord* ap = a->words;
  BigNumWord* rp = r->words;
  BigNumWord borrow = bn_words_sub(rp, ap, b->words, min);
  int i = min;
  for (; i < max && borrow != 0; ++i) {
    // Taking 1 from a 0 word gives all ones and keeps the borrow going.
    const BigNumWord t = ap[i];
    rp[i] = t - 1;
    borrow = t == 0 ? 1 : 0;
  }
  // abs(a) < abs(b): the borrow ran out of words.
  if (borrow != 0) return 0;
  for (; i < max; ++i) rp[i] = ap[i];
  r->used = max;
  r->negative = 0;
  // Top words can cancel, and equal operands leave no words at all.
  BN_trim(r);
  return 1;
}

// Signs are read first because r may be a or b and the magnitude functions clear its sign. For 5 +
// (-7), 7 - 5 gives 2, which takes b's sign: -2.
int BN_add(BigNum* r, const BigNum* a, const BigNum* b) {
  const int a_negative = a->negative;
  const int b_negative = b->negative;
  if (a_negative == b_negative) {
    if (!BN_add_magnitudes(r, a, b)) return 0;
    BN_assign_sign(r, a_negative);
    return 1;
  }
  const int cmp = BN_compare_magnitude(a, b);
  if (cmp < 0) {
    if (!BN_sub_magnitudes(r, b, a)) return 0;
    BN_assign_sign(r, b_negative);
  } else {
    if (!BN_sub_magnitudes(r, a, b)) return 0;
    BN_assign_sign(r, cmp > 0 ? a_negative : 0);
  }
  return 1;
}

int BN_sub(BigNum* r, const BigNum* a, const BigNum* b) {
  if (a->negative != 0 && b->negative != 0) {
    // (-x) - (-y) = y - x.
    const BigNum* t = a;
    a = b;
    b = t;
  } else if (a->negative != 0 || b->negative != 0) {
    // With different signs the magnitudes add up under a's sign: (-3) - 5 gives -8.
    const int negative = a->negative;
    if (!BN_add_magnitudes(r, a, b)) return 0;
    BN_assign_sign(r, negative);
    return 1;
  }
  const int max = a->used > b->used ? a->used : b->used;
  if (!BN_reserve_words(r, max)) return 0;
  // For 3 - 5 the operands swap, and 2 is marked negative.
  if (BN_compare_magnitude(a, b) < 0) {
    if (!BN_sub_magnitudes(r, b, a)) return 0;
    BN_assign_sign(r, 1);
  } else {
    if (!BN_sub_magnitudes(r, a, b)) return 0;
  }
  return 1;
}

}  // namespace velcrypt
