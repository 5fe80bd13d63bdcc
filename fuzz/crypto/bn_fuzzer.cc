// Big-number arithmetic on operands taken from the input, checked against
// identities and a plain schoolbook product. Input: sign byte, shift byte,
// split byte, then the words of both operands.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crypto/bn/bn.h"
#include "crypto/err.h"

using namespace velcrypt;

namespace {

using Words = std::vector<uint64_t>;

// Words are least significant first. Trimming comes before the sign because input words may all be
// zero, and CheckCanonical rejects a negative zero.
void Load(BigNum* bn, const Words& w, bool negative) {
  if (!BN_reserve_words(bn, static_cast<int>(w.size()))) abort();
  if (!w.empty()) std::memcpy(bn->words, w.data(), w.size() * 8);
  bn->used = static_cast<int>(w.size());
  bn->negative = 0;
  BN_trim(bn);
  BN_assign_sign(bn, negative);
}

// Compares representations, so both numbers must be trimmed; a leftover zero top word would make
// equal values differ.
bool Equal(const BigNum* a, const BigNum* b) {
  return a->used == b->used && a->negative == b->negative &&
         (a->used == 0 || std::memcmp(a->words, b->words, 8 * static_cast<size_t>(a->used)) == 0);
}

void CheckCanonical(const BigNum* a) {
  if (a->used > a->allocated) abort();
  if (a->used > 0 && a->words[a->used - 1] == 0) abort();
  if (a->used == 0 && a->negative) abort();
}

Words Schoolbook(const BigNum* a, const BigNum* b) {
  Words r(static_cast<size_t>(a->used + b->used), 0);
  for (int i = 0; i < a->used; ++i) {
    unsigned __int128 carry = 0;
    for (int j = 0; j < b->used; ++j) {
      // Cannot overflow: with every term at its maximum, (2^64 - 1)^2 + 2 * (2^64 - 1) is exactly
      // 2^128 - 1.
      const unsigned __int128 t =
          static_cast<unsigned __int128>(a->words[i]) * b->words[j] + r[i + j] + carry;
      r[i + j] = static_cast<uint64_t>(t);
      carry = t >> 64;
    }
    // Earlier rows reach only index i + b->used - 1, so this word is still zero and plain
    // assignment loses nothing.
    r[static_cast<size_t>(i + b->used)] = static_cast<uint64_t>(carry);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t signs = data[0];
  // Ranges from 0 to 765 bits, so shifts cross whole words as well as parts of them.
  const int shift = data[1] * 3;
  Words all((size - 3) / 8);
  if (!all.empty()) std::memcpy(all.data(), data + 3, all.size() * 8);
  // The remainder can equal all.size(), so either operand may be empty, that is zero. With 5
  // words, a split byte of 7 gives 7 % 6 = 1: one word for a, four for b.
  size_t split = all.empty() ? 0 : data[2] % (all.size() + 1);
  // Balanced operands reach the Karatsuba paths.
  if (data[2] & 0x80) split = all.size() / 2;
  const Words aw(all.begin(), all.begin() + split), bw(all.begin() + split, all.end());

  BigNum a, b, r, t, expected;
  for (BigNum* x : {&a, &b, &r, &t, &expected}) BN_prepare(x);
  Load(&a, aw, signs & 1);
  Load(&b, bw, signs & 2);
  BigNumScratch* scratch = BN_scratch_new();
  if (scratch == nullptr) abort();

  // Product against schoolbook, then in place.
  if (!BN_mul(&r, &a, &b, scratch)) abort();
  CheckCanonical(&r);
  // Schoolbook yields only the magnitude, so the sign is worked out from the operands.
  Load(&expected, Schoolbook(&a, &b), (a.negative ^ b.negative) != 0);
  if (!Equal(&r, &expected)) abort();
  if (!BN_assign(&t, &a) || !BN_mul(&t, &t, &b, scratch) || !Equal(&t, &expected)) abort();

  // (a + b) - b == a, and in place.
  if (!BN_add(&r, &a, &b) || !BN_sub(&r, &r, &b)) abort();
  CheckCanonical(&r);
  if (!Equal(&r, &a)) abort();
  // (a << n) >> n == a.
  if (!BN_lshift(&r, &a, shift) || !BN_rshift(&r, &r, shift)) abort();
  CheckCanonical(&r);
  if (!Equal(&r, &a)) abort();

  for (BigNum* x : {&a, &b, &r, &t, &expected}) BN_release(x);
  BN_scratch_free(scratch);
  // Empties the error queue so that nothing carries over to the next input in the same process.
  while (PopError() != 0) {
  }
  return 0;
}
