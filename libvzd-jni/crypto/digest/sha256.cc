/*
 * Computes SHA-256 incrementally and exposes it as a DigestSpec through thin adapters that cast
 * the untyped state. Sha256Update compresses whole blocks straight from the input and keeps a tail
 * of under 64 bytes in the state. Sha256End pads that tail, appends the bit count and writes the
 * hash words. Both reach the compression loop through Sha256Blocks, which picks the instruction or
 * portable routine on each call.
 */
#include "crypto/digest/sha256.h"

#include <cstring>

#include "crypto/bytes.h"
#include "crypto/cpu.h"
#include "crypto/digest/digest.h"

namespace velcrypt {

const uint32_t kSha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1,
    0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3,
    0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
    0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
    0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
    0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
    0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
    0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
    0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

namespace {

constexpr uint32_t kInitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must lie in 1 to 31, since a shift by 32 is undefined; the callers here use 2 to 25.
inline uint32_t Ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

int BeginThunk(void* state) { return Sha256Begin(static_cast<Sha256State*>(state)); }
int UpdateThunk(void* state, const void* data, size_t length) {
  return Sha256Update(static_cast<Sha256State*>(state), data, length);
}
int EndThunk(void* state, uint8_t* out) {
  return Sha256End(static_cast<Sha256State*>(state), out);
}

constexpr DigestSpec kSha256Spec = {kSha256DigestSize, BeginThunk,       UpdateThunk,
                                    EndThunk,          kSha256BlockSize, sizeof(Sha256State)};

}  // namespace

const DigestSpec* Sha256Digest() { return &kSha256Spec; }

int Sha256Begin(Sha256State* state) {
  std::memset(state, 0, sizeof(*state));
  std::memcpy(state->h, kInitialHash, sizeof(kInitialHash));
  state->output_length = kSha256DigestSize;
  return 1;
}

int Sha256Update(Sha256State* state, const void* data, size_t length) {
  // Returns before data is touched, so a null pointer is fine with zero length.
  if (length == 0) return 1;
  const auto* in = static_cast<const uint8_t*>(data);
  // The message length is kept in bits across two 32-bit words. The low word takes length * 8
  // modulo 2^32, a sum smaller than the old value signals a carry, and length >> 29 supplies the
  // upper bits. For 0x20000001 bytes, the low word gains 8 and the high word 1.
  const uint32_t low = state->bits_low + (static_cast<uint32_t>(length) << 3);
  if (low < state->bits_low) ++state->bits_high;
  state->bits_high += static_cast<uint32_t>(static_cast<uint64_t>(length) >> 29);
  state->bits_low = low;
  if (state->buffered != 0) {
    // With 60 bytes buffered and 10 arriving, room is 4: those complete the block, which is
    // compressed, and the other 6 end up as the new tail.
    const size_t room = kSha256BlockSize - state->buffered;
    if (length < room) {
      std::memcpy(state->block + state->buffered, in, length);
      state->buffered += static_cast<unsigned>(length);
      return 1;
    }
    std::memcpy(state->block + state->buffered, in, room);
    Sha256Blocks(state->h, state->block, 1);
    in += room;
    length -= room;
    state->buffered = 0;
    std::memset(state->block, 0, sizeof(state->block));
  }
  const size_t blocks = length / kSha256BlockSize;
  if (blocks != 0) {
    Sha256Blocks(state->h, in, blocks);
    in += blocks * kSha256BlockSize;
    length -= blocks * kSha256BlockSize;
  }
  if (length != 0) {
    std::memcpy(state->block, in, length);
    state->buffered = static_cast<unsigned>(length);
  }
  return 1;
}

int Sha256End(Sha256State* state, uint8_t* out) {
  size_t n = state->buffered;
  state->block[n++] = 0x80;
  // The last 8 bytes of the final block hold the bit count. A 55-byte tail plus the 0x80 marker
  // gives n = 56, which still fits; a 56-byte tail gives 57, so this block is zero-filled and
  // compressed and the count goes into another.
  if (n > kSha256BlockSize - 8) {
    std::memset(state->block + n, 0, kSha256BlockSize - n);
    Sha256Blocks(state->h, state->block, 1);
    n = 0;
  }
  std::memset(state->block + n, 0, kSha256BlockSize - 8 - n);
  StoreBigEndian32(state->block + 56, state->bits_high);
  StoreBigEndian32(state->block + 60, state->bits_low);
  Sha256Blocks(state->h, state->block, 1);
  std::memset(state->block, 0, sizeof(state->block));
  state->buffered = 0;
  size_t words;
  if (state->output_length == 28) {
    words = 7;
  } else if (state->output_length == 32) {
    words = 8;
  } else if (state->output_length > 32) {
    return 0;
  } else {
    // Shorter lengths emit whole words only, so 20 gives 5. Sha256Begin sets 32, which takes the
    // 8-word branch.
    words = state->output_length / 4;
  }
  for (size_t i = 0; i < words; ++i) StoreBigEndian32(out + 4 * i, state->h[i]);
  return 1;
}

void Sha256BlocksPortable(uint32_t h[8], const uint8_t* data, size_t blocks) {
  for (; blocks > 0; --blocks, data += kSha256BlockSize) {
    uint32_t w[64];
    // Words are read big-endian whatever the host's byte order; the other 48 are each derived from
    // earlier entries.
    for (int t = 0; t < 16; ++t) w[t] = LoadBigEndian32(data + 4 * t);
    for (int t = 16; t < 64; ++t) {
      const uint32_t s0 = Ror(w[t - 15], 7) ^ Ror(w[t - 15], 18) ^ (w[t - 15] >> 3);
      const uint32_t s1 = Ror(w[t - 2], 17) ^ Ror(w[t - 2], 19) ^ (w[t - 2] >> 10);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int t = 0; t < 64; ++t) {
      const uint32_t big_s1 = Ror(e, 6) ^ Ror(e, 11) ^ Ror(e, 25);
      const uint32_t choose = (e & f) ^ (~e & g);
      const uint32_t t1 = k + big_s1 + choose + kSha256RoundConstants[t] + w[t];
      const uint32_t big_s0 = Ror(a, 2) ^ Ror(a, 13) ^ Ror(a, 22);
      const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
      const uint32_t t2 = big_s0 + majority;
      // The variables shift from the last one up, so each takes its neighbour's old value; e must
      // read d before d is overwritten.
      k = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    // Adding the block's result to the incoming hash chains it to the blocks before.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
  }
}

void Sha256Blocks(uint32_t h[8], const uint8_t* data, size_t blocks) {
#if VELCRYPT_HW_ROUTINES
  if (CpuCapabilities() & kCpuSha256Instructions) {
    Sha256BlocksHw(h, data, blocks);
    return;
  }
#endif
  Sha256BlocksPortable(h, data, blocks);
}

}  // namespace velcrypt
