// Portable AES: the 32-bit table formulation. Each table entry combines an
// S-box byte with its MixColumns multiples; key expansion and the last round
// take plain S-box bytes back out of the tables by masking.
#include "crypto/cipher/aes.h"

#include <array>

#include "crypto/bytes.h"
#include "crypto/cpu.h"

namespace velcrypt {
namespace {

constexpr uint8_t Xtime(uint8_t x) {
  return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

constexpr std::array<uint8_t, 256> MakeSbox() {
  // Powers of the generator 3 give logarithms, hence inverses in GF(2^8).
  std::array<uint8_t, 256> exp{}, log{};
  uint8_t p = 1;
  for (int i = 0; i < 255; ++i) {
    exp[i] = p;
    log[p] = static_cast<uint8_t>(i);
    p = static_cast<uint8_t>(p ^ Xtime(p));
  }
  std::array<uint8_t, 256> box{};
  for (int x = 0; x < 256; ++x) {
    const uint8_t inv = x == 0 ? 0 : exp[(255 - log[x]) % 255];
    uint8_t s = inv;
    for (int r = 1; r <= 4; ++r) {
      s ^= static_cast<uint8_t>((inv << r) | (inv >> (8 - r)));
    }
    box[x] = static_cast<uint8_t>(s ^ 0x63);
  }
  return box;
}

constexpr uint32_t Ror32(uint32_t v, int n) { return (v >> n) | (v << (32 - n)); }

struct Tables {
  uint32_t te[4][256];
};

constexpr Tables MakeTables() {
  const std::array<uint8_t, 256> sbox = MakeSbox();
  Tables t{};
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = sbox[x];
    const uint32_t w = (uint32_t{Xtime(s)} << 24) | (uint32_t{s} << 16) | (uint32_t{s} << 8) |
                       uint32_t{static_cast<uint8_t>(Xtime(s) ^ s)};
    t.te[0][x] = w;
    t.te[1][x] = Ror32(w, 8);
    t.te[2][x] = Ror32(w, 16);
    t.te[3][x] = Ror32(w, 24);
  }
  return t;
}

constexpr Tables kTables = MakeTables();
constexpr const uint32_t (&Te0)[256] = kTables.te[0];
constexpr const uint32_t (&Te1)[256] = kTables.te[1];
constexpr const uint32_t (&Te2)[256] = kTables.te[2];
constexpr const uint32_t (&Te3)[256] = kTables.te[3];

constexpr uint32_t kRoundConstants[10] = {0x01000000, 0x02000000, 0x04000000, 0x08000000,
                                          0x10000000, 0x20000000, 0x40000000, 0x80000000,
                                          0x1B000000, 0x36000000};

// SubWord(RotWord(w)) with S-box bytes masked out of the tables.
inline uint32_t SubRotWord(uint32_t w) {
  return (Te2[(w >> 16) & 0xff] & 0xff000000) ^ (Te3[(w >> 8) & 0xff] & 0x00ff0000) ^
         (Te0[w & 0xff] & 0x0000ff00) ^ (Te1[w >> 24] & 0x000000ff);
}

inline uint32_t SubWord(uint32_t w) {
  return (Te2[w >> 24] & 0xff000000) ^ (Te3[(w >> 16) & 0xff] & 0x00ff0000) ^
         (Te0[(w >> 8) & 0xff] & 0x0000ff00) ^ (Te1[w & 0xff] & 0x000000ff);
}

}  // namespace

int AesExpandKey(const uint8_t* key, int bits, AesKey* schedule) {
  if (key == nullptr || schedule == nullptr) return -1;
  if (bits != 128 && bits != 192 && bits != 256) return -2;
  const int nk = bits / 32;
  schedule->rounds = nk + 6;
  uint32_t* w = schedule->round_keys;
  const int total = 4 * (schedule->rounds + 1);
  for (int i = 0; i < nk; ++i) w[i] = LoadBigEndian32(key + 4 * i);
  for (int i = nk; i < total; ++i) {
    uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      temp = SubRotWord(temp) ^ kRoundConstants[i / nk - 1];
    } else if (nk > 6 && i % nk == 4) {
      temp = SubWord(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  return 0;
}

void AesEncryptBlock(const uint8_t in[16], uint8_t out[16], const AesKey* key) {
  const uint32_t* rk = key->round_keys;
  uint32_t s0 = LoadBigEndian32(in) ^ rk[0];
  uint32_t s1 = LoadBigEndian32(in + 4) ^ rk[1];
  uint32_t s2 = LoadBigEndian32(in + 8) ^ rk[2];
  uint32_t s3 = LoadBigEndian32(in + 12) ^ rk[3];
  for (int round = 1; round < key->rounds; ++round) {
    rk += 4;
    const uint32_t t0 = Te0[s0 >> 24] ^ Te1[(s1 >> 16) & 0xff] ^ Te2[(s2 >> 8) & 0xff] ^
                        Te3[s3 & 0xff] ^ rk[0];
    const uint32_t t1 = Te0[s1 >> 24] ^ Te1[(s2 >> 16) & 0xff] ^ Te2[(s3 >> 8) & 0xff] ^
                        Te3[s0 & 0xff] ^ rk[1];
    const uint32_t t2 = Te0[s2 >> 24] ^ Te1[(s3 >> 16) & 0xff] ^ Te2[(s0 >> 8) & 0xff] ^
                        Te3[s1 & 0xff] ^ rk[2];
    const uint32_t t3 = Te0[s3 >> 24] ^ Te1[(s0 >> 16) & 0xff] ^ Te2[(s1 >> 8) & 0xff] ^
                        Te3[s2 & 0xff] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  // Last round: SubBytes and ShiftRows only.
  auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
    return (Te2[a >> 24] & 0xff000000) ^ (Te3[(b >> 16) & 0xff] & 0x00ff0000) ^
           (Te0[(c >> 8) & 0xff] & 0x0000ff00) ^ (Te1[d & 0xff] & 0x000000ff) ^ k;
  };
  StoreBigEndian32(out, last(s0, s1, s2, s3, rk[0]));
  StoreBigEndian32(out + 4, last(s1, s2, s3, s0, rk[1]));
  StoreBigEndian32(out + 8, last(s2, s3, s0, s1, rk[2]));
  StoreBigEndian32(out + 12, last(s3, s0, s1, s2, rk[3]));
}

AesImplementation SelectAesImplementation() {
#if VELCRYPT_HW_ROUTINES
  if (CpuHasAesInstructions()) return {AesHwExpandKey, AesHwEncryptBlock, AesCounterBlocks};
#endif
  return {AesExpandKey, AesEncryptBlock, nullptr};
}

}  // namespace velcrypt
