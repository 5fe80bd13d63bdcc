// AES on the 64-bit ARM AES instructions: AESE (AddRoundKey, SubBytes,
// ShiftRows) and AESMC (MixColumns); the last round is AESE and a final XOR.
// Round keys are 16-byte vectors in memory order; key expansion takes SubWord
// from AESE on a broadcast word, where ShiftRows changes nothing.
#include "crypto/cpu.h"

#if VELCRYPT_ARM_ROUTINES

#include <arm_neon.h>

#include <cstring>

#include "crypto/cipher/aes.h"

namespace velcrypt {
namespace {

// Indexed by i / nk - 1: a 128-bit key reads all ten entries, a 192-bit key the first eight, a
// 256-bit key the first seven.
constexpr uint8_t kRoundConstants[10] = {0x01, 0x02, 0x04, 0x08, 0x10,
                                         0x20, 0x40, 0x80, 0x1b, 0x36};

inline uint32_t SubWordHw(uint32_t w) {
  // The zero round key makes AddRoundKey do nothing, and all four lanes then hold the same result,
  // so lane 0 is enough.
  const uint8x16_t v = vaeseq_u8(vreinterpretq_u8_u32(vdupq_n_u32(w)), vdupq_n_u8(0));
  return vgetq_lane_u32(vreinterpretq_u32_u8(v), 0);
}

inline uint8x16_t RoundKey(const AesKey* key, int i) {
  return vld1q_u8(reinterpret_cast<const uint8_t*>(key->round_keys + 4 * i));
}

inline uint8x16_t EncryptVector(uint8x16_t block, const uint8x16_t* rk, int rounds) {
  // AESE XORs its key before substituting, so ten rounds use rk[0] to rk[8] here, rk[9] in the
  // last AESE and rk[10] in the closing XOR.
  for (int r = 0; r < rounds - 1; ++r) block = vaesmcq_u8(vaeseq_u8(block, rk[r]));
  return veorq_u8(vaeseq_u8(block, rk[rounds - 1]), rk[rounds]);
}

}  // namespace

int AesHwExpandKey(const uint8_t* key, int bits, AesKey* schedule) {
  if (key == nullptr || schedule == nullptr) return -1;
  if (bits != 128 && bits != 192 && bits != 256) return -2;
  const int nk = bits / 32;
  schedule->rounds = nk + 6;
  // Words hold their four bytes in memory order (little-endian loads).
  uint32_t* w = schedule->round_keys;
  // Gives 44, 52 or 60 words for 10, 12 or 14 rounds, so the largest key exactly fills round_keys.
  const int total = 4 * (schedule->rounds + 1);
  std::memcpy(w, key, 4 * static_cast<size_t>(nk));
  for (int i = nk; i < total; ++i) {
    uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      const uint32_t sub = SubWordHw(temp);
      // The first byte in memory is the low byte, so RotWord is a right rotation: bytes 01 02 03
      // 04 (0x04030201) become 02 03 04 01 (0x01040302). The constant then lands on the first
      // byte.
      temp = ((sub >> 8) | (sub << 24)) ^ kRoundConstants[i / nk - 1];
    } else if (nk > 6 && i % nk == 4) {
      temp = SubWordHw(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  return 0;
}

void AesHwEncryptBlock(const uint8_t in[16], uint8_t out[16], const AesKey* key) {
  uint8x16_t rk[15];
  for (int r = 0; r <= key->rounds; ++r) rk[r] = RoundKey(key, r);
  vst1q_u8(out, EncryptVector(vld1q_u8(in), rk, key->rounds));
}

void AesCounterBlocks(const uint8_t* in, uint8_t* out, size_t blocks, const AesKey* key,
                      const uint8_t counter[16]) {
  const int rounds = key->rounds;
  uint8x16_t rk[15];
  for (int r = 0; r <= rounds; ++r) rk[r] = RoundKey(key, r);
  const uint32x4_t base = vreinterpretq_u32_u8(vld1q_u8(counter));
  uint32_t ctr = (uint32_t{counter[12]} << 24) | (uint32_t{counter[13]} << 16) |
                 (uint32_t{counter[14]} << 8) | counter[15];
  auto counter_block = [&base](uint32_t c) {
    // Lane 3 covers bytes 12 to 15; the byte swap stores the counter big-endian there. Past
    // 0xffffffff it returns to 0 without touching bytes 0 to 11.
    return vreinterpretq_u8_u32(vsetq_lane_u32(__builtin_bswap32(c), base, 3));
  };
  constexpr int kLanes = 4;
  while (blocks >= kLanes) {
    uint8x16_t b[kLanes];
    for (int i = 0; i < kLanes; ++i) b[i] = counter_block(ctr + i);
    for (int r = 0; r < rounds - 1; ++r) {
      for (int i = 0; i < kLanes; ++i) b[i] = vaesmcq_u8(vaeseq_u8(b[i], rk[r]));
    }
    for (int i = 0; i < kLanes; ++i) {
      b[i] = veorq_u8(vaeseq_u8(b[i], rk[rounds - 1]), rk[rounds]);
      // Each input block is loaded before its output is stored, so in and out may be the same
      // buffer.
      vst1q_u8(out + 16 * i, veorq_u8(vld1q_u8(in + 16 * i), b[i]));
    }
    ctr += kLanes;
    in += 16 * kLanes;
    out += 16 * kLanes;
    blocks -= kLanes;
  }
  for (; blocks > 0; --blocks) {
    const uint8x16_t ks = EncryptVector(counter_block(ctr), rk, rounds);
    vst1q_u8(out, veorq_u8(vld1q_u8(in), ks));
    ++ctr;
    in += 16;
    out += 16;
  }
}

}  // namespace velcrypt

#endif  // VELCRYPT_ARM_ROUTINES
