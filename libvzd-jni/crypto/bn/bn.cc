/*
 * Manages the storage, sign and size of a number kept as 64-bit words, lowest first. A number must
 * go through BN_prepare before its first use, since the other functions read its fields, and
 * BN_release returns it to that state. Two rules hold the functions together: the top used word is
 * not zero, which the bit length relies on, and zero has no used words and no sign.
 */
#include <cstdlib>
#include <cstring>

#include "crypto/bn/bn.h"
#include "crypto/bn/internal.h"
#include "crypto/err.h"

namespace velcrypt {
namespace {

constexpr char kFile[] = "crypto/bn/bn";

struct BitLengthTable {
  uint8_t bits[256];
};

// Entry i is the bit length of i: 0 for 0, 3 for 5 and 8 for 255.
constexpr BitLengthTable MakeBitLengthTable() {
  BitLengthTable t{};
  for (int i = 1; i < 256; ++i) {
    int n = 0;
    for (int v = i; v != 0; v >>= 1) ++n;
    t.bits[i] = static_cast<uint8_t>(n);
  }
  return t;
}

constexpr BitLengthTable kBitLengths = MakeBitLengthTable();

}  // namespace

void BN_prepare(BigNum* a) {
  a->words = nullptr;
  a->used = 0;
  a->allocated = 0;
  a->negative = 0;
}

void BN_release(BigNum* a) {
  if (a == nullptr) return;
  std::free(a->words);
  BN_prepare(a);
}

// Keeps the allocated words for reuse.
void BN_set_zero(BigNum* a) {
  a->used = 0;
  a->negative = 0;
}

bool BN_equals_zero(const BigNum* a) { return a->used == 0; }

bool BN_has_negative_sign(const BigNum* a) { return a->negative != 0; }

void BN_assign_sign(BigNum* a, int negative) { a->negative = (negative && a->used != 0) ? 1 : 0; }

bool BN_low_bit(const BigNum* a) { return a->used != 0 && (a->words[0] & 1) != 0; }

// Looks for the highest byte that is not zero. For 0x1234 that is 0x12 at shift 8, 5 bits long,
// giving 13.
int BN_word_bit_length(BigNumWord w) {
  for (int shift = 56; shift > 0; shift -= 8) {
    const unsigned byte = static_cast<unsigned>(w >> shift) & 0xff;
    if (byte != 0) return shift + kBitLengths.bits[byte];
  }
  return kBitLengths.bits[w & 0xff];
}

int BN_bit_length(const BigNum* a) {
  if (a->used == 0) return 0;
  return 64 * (a->used - 1) + BN_word_bit_length(a->words[a->used - 1]);
}

// May move the words, so pointers read from a->words before the call must be read again. On
// failure the number is unchanged.
int BN_reserve_words(BigNum* a, int n) {
  if (n <= a->allocated) return 1;
  if (n > kBigNumMaxWords) {
    VELCRYPT_PUSH_ERROR(kLibBigNum, kReasonBnTooBig, kFile);
    return 0;
  }
  auto* words = static_cast<BigNumWord*>(std::malloc(sizeof(BigNumWord) * static_cast<size_t>(n)));
  if (words == nullptr) {
    VELCRYPT_PUSH_ERROR(kLibBigNum, kReasonBnNoMemory, kFile);
    return 0;
  }
  // Words above used are left uninitialized, so callers must write them before counting them in
  // used.
  if (a->used > 0) std::memcpy(words, a->words, sizeof(BigNumWord) * static_cast<size_t>(a->used));
  std::free(a->words);
  a->words = words;
  a->allocated = n;
  return 1;
}

// Restores the rule on the top word after arithmetic that may have cleared it.
void BN_trim(BigNum* a) {
  while (a->used > 0 && a->words[a->used - 1] == 0) --a->used;
  if (a->used == 0) a->negative = 0;
}

int BN_set_word(BigNum* a, BigNumWord value) {
  if (value == 0) {
    BN_set_zero(a);
    return 1;
  }
  if (!BN_reserve_words(a, 1)) return 0;
  a->words[0] = value;
  a->used = 1;
  a->negative = 0;
  return 1;
}

// The sign and count change only after the reserve succeeds, so a failed copy leaves destination's
// value as it was.
BigNum* BN_assign(BigNum* destination, const BigNum* source) {
  if (destination == source) return destination;
  if (!BN_reserve_words(destination, source->used)) return nullptr;
  if (source->used > 0) {
    std::memcpy(destination->words, source->words,
                sizeof(BigNumWord) * static_cast<size_t>(source->used));
  }
  destination->used = source->used;
  destination->negative = source->negative;
  return destination;
}

}  // namespace velcrypt
