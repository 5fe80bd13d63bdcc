// AES on the x86 AES instructions. Round keys are 16-byte vectors in memory
// order; key expansion takes SubWord from AESENCLAST on a broadcast word,
// which on four equal columns is SubBytes alone.
#include "crypto/cpu.h"

#if VELCRYPT_X86_ROUTINES

#include <immintrin.h>

#include <cstring>

#include "crypto/cipher/aes.h"

namespace velcrypt {
namespace {

constexpr uint8_t kRoundConstants[10] = {0x01, 0x02, 0x04, 0x08, 0x10,
                                         0x20, 0x40, 0x80, 0x1b, 0x36};

inline uint32_t SubWordHw(uint32_t w) {
  const __m128i v = _mm_set1_epi32(static_cast<int>(w));
  // AESENCLAST has no MixColumns, and the zero round key makes its final XOR do nothing, so the
  // low word is the substituted input.
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_aesenclast_si128(v, _mm_setzero_si128())));
}

inline __m128i RoundKey(const AesKey* key, int i) {
  // The unaligned load is needed because AesKey only guarantees the 4-byte alignment of its words.
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(key->round_keys + 4 * i));
}

inline __m128i EncryptVector(__m128i block, const __m128i* rk, int rounds) {
  // AESENC XORs its key at the end of the round, so round key 0 has to go in separately first; the
  // loop then uses rk[1] to rk[rounds - 1].
  block = _mm_xor_si128(block, rk[0]);
  for (int r = 1; r < rounds; ++r) block = _mm_aesenc_si128(block, rk[r]);
  return _mm_aesenclast_si128(block, rk[rounds]);
}

}  // namespace

int AesHwExpandKey(const uint8_t* key, int bits, AesKey* schedule) {
  if (key == nullptr || schedule == nullptr) return -1;
  if (bits != 128 && bits != 192 && bits != 256) return -2;
  const int nk = bits / 32;
  schedule->rounds = nk + 6;
  // Words hold their four bytes in memory order (little-endian loads).
  uint32_t* w = schedule->round_keys;
  const int total = 4 * (schedule->rounds + 1);
  std::memcpy(w, key, 4 * static_cast<size_t>(nk));
  // Each word depends on the one before it and the one nk back, so the schedule is built strictly
  // in order from the copied key.
  for (int i = nk; i < total; ++i) {
    uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      const uint32_t sub = SubWordHw(temp);
      // Substituting before rotating gives the same word as the reverse, since SubBytes works on
      // each byte alone. For AES-128, word 4 takes constant index 0 and word 40 index 9.
      temp = ((sub >> 8) | (sub << 24)) ^ kRoundConstants[i / nk - 1];
    } else if (nk > 6 && i % nk == 4) {
      // Only 256-bit keys (nk 8) get here: words 12, 20, 28 and so on are substituted without
      // rotation or constant.
      temp = SubWordHw(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  return 0;
}

void AesHwEncryptBlock(const uint8_t in[16], uint8_t out[16], const AesKey* key) {
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  block = _mm_xor_si128(block, RoundKey(key, 0));
  for (int r = 1; r < key->rounds; ++r) block = _mm_aesenc_si128(block, RoundKey(key, r));
  block = _mm_aesenclast_si128(block, RoundKey(key, key->rounds));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
}

void AesCounterBlocks(const uint8_t* in, uint8_t* out, size_t blocks, const AesKey* key,
                      const uint8_t counter[16]) {
  const int rounds = key->rounds;
  __m128i rk[15];
  for (int r = 0; r <= rounds; ++r) rk[r] = RoundKey(key, r);
  const __m128i base = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counter));
  uint32_t ctr = (uint32_t{counter[12]} << 24) | (uint32_t{counter[13]} << 16) |
                 (uint32_t{counter[14]} << 8) | counter[15];
  auto counter_block = [&base](uint32_t c) {
    return _mm_insert_epi32(base, static_cast<int>(__builtin_bswap32(c)), 3);
  };
  constexpr int kLanes = 8;
  while (blocks >= kLanes) {
    __m128i b[kLanes];
    for (int i = 0; i < kLanes; ++i) b[i] = _mm_xor_si128(counter_block(ctr + i), rk[0]);
    for (int r = 1; r < rounds; ++r) {
      // Counter blocks don't depend on each other, so one round runs over all eight lanes before
      // the next. This lets pipelined AES instructions overlap, with the same output as going
      // block by block.
      for (int i = 0; i < kLanes; ++i) b[i] = _mm_aesenc_si128(b[i], rk[r]);
    }
    for (int i = 0; i < kLanes; ++i) {
      b[i] = _mm_aesenclast_si128(b[i], rk[rounds]);
      const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), _mm_xor_si128(data, b[i]));
    }
    ctr += kLanes;
    in += 16 * kLanes;
    out += 16 * kLanes;
    blocks -= kLanes;
  }
  // Takes what is left below eight blocks: 19 blocks make two batches and three passes here,
  // continuing from the same ctr.
  for (; blocks > 0; --blocks) {
    const __m128i ks = EncryptVector(counter_block(ctr), rk, rounds);
    const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(data, ks));
    ++ctr;
    in += 16;
    out += 16;
  }
}

}  // namespace velcrypt

#endif  // VELCRYPT_X86_ROUTINES
