/*
 * Hashes byte strings to 64 or 32 bits, choosing a routine by length so that short inputs take a
 * few overlapping loads and long ones a loop over 64-byte blocks. The 64-bit routines share the
 * constants and mixing steps of hash_mix, and their unsigned arithmetic wraps on purpose. Hash64
 * and Hash64WithSeed both build on the unseeded routines, whereas SeededHash32 is a separate
 * 12-byte scheme. No state outlives a call, but a change to a constant, a load offset or a
 * statement order changes the hash values.
 */
#include "util/hash/hash.h"

#include <string.h>

#include <utility>

#include "util/hash/hash_mix.h"

namespace {

using namespace hash_mix;  // NOLINT: the shared constants and mixing steps

// Unaligned little-endian loads.
inline uint64_t Word64(const char* p) {
  uint64_t v;
  // memcpy works at any alignment, and the swap below makes both byte orders hash the same bytes
  // to the same value.
  memcpy(&v, p, sizeof(v));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

// The result is widened to 64 bits so that the caller's shift by 3 keeps the top bits.
inline uint64_t Word32(const char* p) {
  uint32_t v;
  memcpy(&v, p, sizeof(v));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}

inline uint64_t MixR(uint64_t u, uint64_t v, uint64_t mul, int r) {
  const uint64_t a = ShiftMix((u ^ v) * mul);
  return Rotr((v ^ a) * mul, r) * mul;
}

struct Pair {
  uint64_t first;
  uint64_t second;
};

// Two results from the 32 bytes at p and two seeds.
inline Pair Pair32(const char* p, uint64_t a, uint64_t b) {
  const uint64_t w = Word64(p), x = Word64(p + 8), y = Word64(p + 16), z = Word64(p + 24);
  a += w;
  b = Rotr(b + a + z, 21);
  // c must be taken after w is added and before x and y are, because the second result needs that
  // intermediate sum.
  const uint64_t c = a;
  a += x + y;
  b += Rotr(a, 44);
  return {a + z, b + c};
}

// t0 and t1 let a block depend on earlier ones: Hash65To96 passes its first two results in here,
// and 0 means no predecessor.
inline uint64_t Block32(const char* p, uint64_t mul, uint64_t t0, uint64_t t1) {
  uint64_t a = Word64(p) * k1;
  const uint64_t b = Word64(p + 8);
  const uint64_t c = Word64(p + 24) * mul;
  const uint64_t d = Word64(p + 16) * k2;
  const uint64_t u = Rotr(a + b, 43) + Rotr(c, 30) + d + t0;
  const uint64_t v = a + Rotr(b + k2, 18) + c + t1;
  a = ShiftMix((u ^ v) * mul);
  return ShiftMix((v ^ a) * mul);
}

uint64_t HashUpTo16(const char* s, size_t n) {
  // The two loads overlap below 16 bytes: for n = 10 they cover bytes 0-7 and 2-9. Mixing in n
  // helps to separate inputs whose loads look alike.
  if (n >= 8) return Hash8To16(Word64(s), Word64(s + n - 8), n);
  if (n >= 4) {
    const uint64_t mul = k2 + 2 * n;
    return Mix16(n + (Word32(s) << 3), Word32(s + n - 4), mul);
  }
  // First, middle and last byte cover 1 to 3 bytes: n = 1 reads s[0] three times, n = 2 reads
  // s[0], s[1], s[1], and n = 3 reads each byte once.
  if (n > 0) {
    const uint8_t a = static_cast<uint8_t>(s[0]);
    const uint8_t b = static_cast<uint8_t>(s[n >> 1]);
    const uint8_t c = static_cast<uint8_t>(s[n - 1]);
    const uint32_t y = static_cast<uint32_t>(a) + (static_cast<uint32_t>(b) << 8);
    const uint32_t z = static_cast<uint32_t>(n) + (static_cast<uint32_t>(c) << 2);
    return ShiftMix(y * k2 ^ z * k0) * k2;
  }
  // Empty input gives a constant, and s is not read.
  return k2;
}

// Needs 16 <= n <= 32: two words from the front and two from the back then cover everything. For n
// = 20 they start at 0, 8, 12 and 4.
uint64_t Hash17To32(const char* s, size_t n) {
  const uint64_t mul = k2 + 2 * n;
  const uint64_t a = Word64(s) * k1;
  const uint64_t b = Word64(s + 8);
  const uint64_t c = Word64(s + n - 8) * mul;
  const uint64_t d = Word64(s + n - 16) * k2;
  return Mix16(Rotr(a + b, 43) + Rotr(c, 30) + d, a + Rotr(b + k2, 18) + c, mul);
}

// Takes 32 bytes from each end, so n must be 32 to 64; for n = 40 these are bytes 0-31 and 8-39.
uint64_t Base33To64(const char* s, size_t n) {
  const uint64_t mul = k2 + 2 * n;
  const uint64_t a = Word64(s) * k2;
  const uint64_t b = Word64(s + 8);
  const uint64_t c = Word64(s + n - 8) * mul;
  const uint64_t d = Word64(s + n - 16) * k2;
  const uint64_t y = Rotr(a + b, 43) + Rotr(c, 30) + d;
  const uint64_t z = Mix16(y, a + Rotr(b + k2, 18) + c, mul);
  const uint64_t e = Word64(s + 16) * mul;
  const uint64_t f = Word64(s + 24);
  const uint64_t g = (y + Word64(s + n - 32)) * mul;
  const uint64_t h = (z + Word64(s + n - 24)) * mul;
  return Mix16(Rotr(e + f, 43) + Rotr(g, 30) + h, e + Rotr(f + a, 18) + g, mul);
}

uint64_t BaseLong(const char* s, size_t n) {
  uint64_t x = 81 * k2 + Word64(s);
  uint64_t y = 81 * k1 + 113;
  uint64_t z = ShiftMix(y * k2 + 113) * k2;
  Pair v = {0, 0};
  Pair w = {0, 0};
  // For n = 128 the offset is 64, not 128, so a full last block is left to the final step instead
  // of being hashed twice.
  const char* const last_block = s + ((n - 1) / 64) * 64;  // the final 1 to 64 bytes follow
  for (const char* p = s; p < last_block; p += 64) {
    x = Rotr(x + y + v.first + Word64(p + 8), 37) * k1;
    y = Rotr(y + v.second + Word64(p + 48), 42) * k1;
    x ^= w.second;
    y += v.first + Word64(p + 40);
    z = Rotr(z + w.first, 33) * k1;
    v = Pair32(p, v.second * k1, x + w.first);
    w = Pair32(p + 32, z + w.second, y + Word64(p + 16));
    std::swap(z, x);
  }
  // The final step always takes 64 bytes and may overlap the loop: for n = 100 the loop covers
  // 0-63 and this covers 36-99.
  const char* p = s + n - 64;
  // The multiplier now depends on the data; the added term is even, so it keeps the parity of k1.
  const uint64_t mul = k1 + ((z & 0xff) << 1);
  w.first += (n - 1) & 63;
  v.first += w.first;
  w.first += v.first;
  x = Rotr(x + y + v.first + Word64(p + 8), 37) * mul;
  y = Rotr(y + v.second + Word64(p + 48), 42) * mul;
  x ^= w.second * 9;
  y += v.first * 9 + Word64(p + 40);
  z = Rotr(z + w.first, 33) * mul;
  v = Pair32(p, v.second * mul, x + w.first);
  w = Pair32(p + 32, z + w.second, y + Word64(p + 16));
  std::swap(z, x);
  return Mix16(Mix16(v.first, w.first, mul) + ShiftMix(y) * k0 + z,
               Mix16(v.second, w.second, mul) + x, mul);
}

uint64_t Hash33To64(const char* s, size_t n) {
  const uint64_t mul0 = k2 - 30;
  const uint64_t mul1 = mul0 + 2 * n;
  const uint64_t h0 = Block32(s, mul0, 0, 0);
  const uint64_t h1 = Block32(s + n - 32, mul1, 0, 0);
  return (h1 * mul1 + h0) * mul1;
}

// The third block ends at the last byte and may overlap the second: for n = 70 it covers bytes
// 38-69.
uint64_t Hash65To96(const char* s, size_t n) {
  const uint64_t mul0 = k2 - 114;
  const uint64_t mul1 = mul0 + 2 * n;
  const uint64_t h0 = Block32(s, mul0, 0, 0);
  const uint64_t h1 = Block32(s + 32, mul1, 0, 0);
  const uint64_t h2 = Block32(s + n - 32, mul1, h0, h1);
  return (h2 * 9 + (h0 >> 17) + (h1 >> 21)) * mul1;
}

// Bob Jenkins' 96-bit mix.
inline void Mix96(uint32_t& a, uint32_t& b, uint32_t& c) {
  // The three words are updated in place and each line uses the results of the one before, so the
  // lines cannot be reordered.
  a -= b; a -= c; a ^= (c >> 13);
  b -= c; b -= a; b ^= (a << 8);
  c -= a; c -= b; c ^= (b >> 13);
  a -= b; a -= c; a ^= (c >> 12);
  b -= c; b -= a; b ^= (a << 16);
  c -= a; c -= b; c ^= (b >> 5);
  a -= b; a -= c; a ^= (c >> 3);
  b -= c; b -= a; b ^= (a << 10);
  c -= a; c -= b; c ^= (b >> 15);
}

constexpr uint32_t kWordPrimes[16] = {65537, 65539, 65543, 65551, 65557, 65563, 65579, 65581,
                                      65587, 65599, 65609, 65617, 65629, 65633, 65647, 65651};

// Folds up to 12 bytes, two at a time, into h.
uint32_t WordHash(const char* p, size_t n, uint32_t h) {
  // The two indices stay eight primes apart, so the new pair and the running hash get different
  // multipliers. Twelve bytes take six steps, using 0-5 and 8-13.
  unsigned i = 0, j = 8;
  for (size_t k = 0; k < n; k += 2) {
    const uint32_t lo = static_cast<uint8_t>(p[k]);
    // An odd last byte is paired with 0 instead of reading past the end.
    const uint32_t hi = k + 1 < n ? static_cast<uint8_t>(p[k + 1]) : 0;
    const uint32_t t = lo | (hi << 8);
    h = (t * kWordPrimes[j]) ^ (h * kWordPrimes[i]);
    i = (i + 1) & 15;
    j = (j + 1) & 15;
  }
  return h;
}

}  // namespace

uint64_t Hash64Base(const char* s, size_t n) {
  if (n <= 16) return HashUpTo16(s, n);
  if (n <= 32) return Hash17To32(s, n);
  if (n <= 64) return Base33To64(s, n);
  return BaseLong(s, n);
}

// n must be at least 64, because the final step reads from s + n - 64; Hash64 calls this only
// above 256.
uint64_t Hash64WithSeeds(const char* s, size_t n, uint64_t seed0, uint64_t seed1) {
  uint64_t x = seed0;
  uint64_t y = seed1 * k2 + 113;
  uint64_t z = ShiftMix(y * k2) * k2;
  Pair v = {seed0, seed1};
  Pair w = {0, 0};
  uint64_t u = x - z;
  x *= k2;
  const uint64_t mul = k2 + (u & 0x82);
  const char* const last_block = s + ((n - 1) / 64) * 64;
  for (const char* p = s; p < last_block; p += 64) {
    const uint64_t a0 = Word64(p), a1 = Word64(p + 8), a2 = Word64(p + 16), a3 = Word64(p + 24);
    const uint64_t a4 = Word64(p + 32), a5 = Word64(p + 40), a6 = Word64(p + 48),
                   a7 = Word64(p + 56);
    x += a0 + a1;
    y += a2;
    z += a3;
    v.first += a4;
    v.second += a5 + a1;
    w.first += a6;
    w.second += a7;

    x = Rotr(x, 26) * 9;
    y = Rotr(y, 29);
    z *= mul;
    v.first = Rotr(v.first, 33);
    v.second = Rotr(v.second, 30);
    w.first = (w.first ^ x) * 9;
    z = Rotr(z, 32) + w.second;
    w.second += z;
    z *= 9;
    // This swap and the one closing the loop body rotate the roles of u, y and z, so a word meets
    // different steps in successive blocks.
    std::swap(u, y);

    z += a0 + a6;
    v.first += a2;
    v.second += a3;
    w.first += a4;
    w.second += a5 + a6;
    x += a1;
    y += a7;

    y += v.first;
    v.first += x - y;
    v.second += w.first;
    w.first += v.second;
    w.second += x - y;
    x += w.second;
    w.second = Rotr(w.second, 34);
    std::swap(u, z);
  }
  const char* p = s + n - 64;
  u *= 9;
  v.second = Rotr(v.second, 28);
  v.first = Rotr(v.first, 20);
  w.first += (n - 1) & 63;
  u += y;
  y += u;
  x = Rotr(y - x + v.first + Word64(p + 8), 37) * mul;
  y = Rotr(y ^ v.second ^ Word64(p + 48), 42) * mul;
  x ^= w.second * 9;
  y += v.first + Word64(p + 40);
  z = Rotr(z + w.first, 33) * mul;
  v = Pair32(p, v.second * mul, x + w.first);
  w = Pair32(p + 32, z + w.second, y + Word64(p + 16));
  return MixR(Mix16(v.first + x, w.first ^ y, mul) + z - u,
              MixR(v.second + y, w.second + z, k2, 30) ^ x, k2, 31);
}

uint64_t Hash64(const char* s, size_t n) {
  uint64_t r;
  if (n <= 16) {
    r = HashUpTo16(s, n);
  } else if (n <= 32) {
    r = Hash17To32(s, n);
  } else if (n <= 64) {
    r = Hash33To64(s, n);
  } else if (n <= 96) {
    r = Hash65To96(s, n);
  } else if (n <= 256) {
    r = Hash64Base(s, n);
  } else {
    r = Hash64WithSeeds(s, n, 81, 0);
  }
  // The XOR is reversible, so it adds no collisions, but it makes the result differ from
  // Hash64Base even at lengths that share a routine, unless the constant is zero.
  return r ^ kHash64Out;
}

uint64_t Hash64WithSeed(const char* s, size_t n, uint64_t seed) {
  // Starts from Hash64Base, not Hash64, so the length routes and output XOR of Hash64 have no
  // effect here.
  return Mix16(Hash64Base(s, n) - k2, seed + 91, kMul);
}

uint32_t SeededHash32(const char* s, size_t n, uint32_t seed) {
  uint32_t a;
  uint32_t b = 0x12f905ff;
  uint32_t c = seed;
  // Exactly 12 remaining bytes are left to the tail: n = 24 takes one pass here and one below. a
  // is replaced for each chunk, while b and c carry the state on.
  while (n > 12) {
    a = WordHash(s, 12, c);
    Mix96(a, b, c);
    s += 12;
    n -= 12;
  }
  if (n > 0) {
    a = WordHash(s, n, c);
    Mix96(a, b, c);
  }
  // For empty input neither branch runs and the seed comes back unchanged.
  return c;
}
