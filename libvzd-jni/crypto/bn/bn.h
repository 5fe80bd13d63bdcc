// Arbitrary-precision signed integers: 64-bit words, least significant first.
// Records are embedded in their owners; operations return 1 or 0 (null for
// BN_assign and BN_scratch_take) and queue the cause of a failure. The result
// may be the same record as an operand in every arithmetic operation.
#ifndef CRYPTO_BN_BN_H_
#define CRYPTO_BN_BN_H_

#include <cstdint>

namespace velcrypt {

using BigNumWord = uint64_t;

// Invariants after every operation: the top used word is non-zero, zero has
// no used words and a positive sign, used <= allocated.
struct BigNum {
  BigNumWord* words;
  int used;
  int allocated;
  int negative;
};

// Most words a record may reserve (about 536 million bits).
constexpr int kBigNumMaxWords = (1 << 23) - 1;

struct BigNumScratch;

void BN_prepare(BigNum* a);
void BN_release(BigNum* a);
void BN_set_zero(BigNum* a);
bool BN_equals_zero(const BigNum* a);
bool BN_has_negative_sign(const BigNum* a);
void BN_assign_sign(BigNum* a, int negative);
bool BN_low_bit(const BigNum* a);
int BN_bit_length(const BigNum* a);
int BN_word_bit_length(BigNumWord w);
int BN_set_word(BigNum* a, BigNumWord value);
BigNum* BN_assign(BigNum* destination, const BigNum* source);
// Grows the word array to at least `n` words, keeping the value.
int BN_reserve_words(BigNum* a, int n);
void BN_trim(BigNum* a);

int BN_compare_magnitude(const BigNum* a, const BigNum* b);
int BN_add_magnitudes(BigNum* r, const BigNum* a, const BigNum* b);
// Requires abs(a) >= abs(b).
int BN_sub_magnitudes(BigNum* r, const BigNum* a, const BigNum* b);
int BN_add(BigNum* r, const BigNum* a, const BigNum* b);
int BN_sub(BigNum* r, const BigNum* a, const BigNum* b);
int BN_mul(BigNum* r, const BigNum* a, const BigNum* b, BigNumScratch* scratch);
int BN_lshift(BigNum* r, const BigNum* a, int n);
// abs(a) / 2^n rounded toward zero, with a's sign (zero positive).
int BN_rshift(BigNum* r, const BigNum* a, int n);

BigNumScratch* BN_scratch_new();
void BN_scratch_free(BigNumScratch* scratch);
void BN_scratch_begin(BigNumScratch* scratch);
BigNum* BN_scratch_take(BigNumScratch* scratch);
void BN_scratch_end(BigNumScratch* scratch);

}  // namespace velcrypt

#endif  // CRYPTO_BN_BN_H_
