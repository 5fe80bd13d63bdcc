// Word-array kernels and error texts shared by the big-number files.
#ifndef CRYPTO_BN_INTERNAL_H_
#define CRYPTO_BN_INTERNAL_H_

#include "crypto/bn/bn.h"

namespace velcrypt {

constexpr int kReasonBnNoMemory = 65;
constexpr int kReasonBnShortFirstOperand = 100;
constexpr int kReasonBnTooBig = 102;
constexpr int kReasonBnNegativeShift = 109;
constexpr int kReasonBnScratchFull = 116;

// r = a + b over n words; returns the carry.
BigNumWord bn_words_add(BigNumWord* r, const BigNumWord* a, const BigNumWord* b, int n);
// r = a - b over n words; returns the borrow.
BigNumWord bn_words_sub(BigNumWord* r, const BigNumWord* a, const BigNumWord* b, int n);
// r = a * w over n words; returns the carry word.
BigNumWord bn_words_mul(BigNumWord* r, const BigNumWord* a, int n, BigNumWord w);
// r += a * w over n words; returns the carry word.
BigNumWord bn_words_mul_add(BigNumWord* r, const BigNumWord* a, int n, BigNumWord w);

// Compares a and b, which share `common` low words; a has `extra` more words
// when extra > 0, b has -extra more when extra < 0.
int BN_compare_words_part(const BigNumWord* a, const BigNumWord* b, int common, int extra);
// r = a - b over common + |extra| words, the shorter operand zero-extended as
// above; returns the borrow.
BigNumWord bn_words_sub_part(BigNumWord* r, const BigNumWord* a, const BigNumWord* b,
                             int common, int extra);

// r (16 words) = a (8 words) * b (8 words), column by column.
void bn_mul_8x8(BigNumWord* r, const BigNumWord* a, const BigNumWord* b);
// r (na + nb words) = a * b; r overlaps neither.
void bn_mul_schoolbook(BigNumWord* r, const BigNumWord* a, int na, const BigNumWord* b, int nb);

}  // namespace velcrypt

#endif  // CRYPTO_BN_INTERNAL_H_
