// The mixing steps the hashes share, in a header so that the 8-byte key fast
// path in hash.h inlines the very formula the general hash runs.
#ifndef VZD_UTIL_HASH_HASH_MIX_H_
#define VZD_UTIL_HASH_HASH_MIX_H_

#include <stddef.h>
#include <stdint.h>

namespace hash_mix {

constexpr uint64_t k0 = 0xc3a5c85c97cb3127ULL;
constexpr uint64_t k1 = 0xb492b66fbe98f273ULL;
constexpr uint64_t k2 = 0x9ae16a3b2f90404fULL;
constexpr uint64_t kMul = 0x9ddfea08eb382d69ULL;

inline uint64_t Rotr(uint64_t x, int r) { return (x >> r) | (x << (64 - r)); }  // 0 < r < 64
inline uint64_t ShiftMix(uint64_t x) { return x ^ (x >> 47); }

inline uint64_t Mix16(uint64_t u, uint64_t v, uint64_t mul) {
  const uint64_t a = ShiftMix((u ^ v) * mul);
  return ShiftMix((v ^ a) * mul) * mul;
}

// The inner hash of 8 to 16 bytes from their first and last little-endian words.
inline uint64_t Hash8To16(uint64_t first, uint64_t last, size_t n) {
  const uint64_t mul = k2 + 2 * n;
  const uint64_t a = first + k2;
  const uint64_t c = Rotr(last, 37) * mul + a;
  const uint64_t d = (Rotr(a, 25) + last) * mul;
  return Mix16(c, d, mul);
}

// The 64-bit hash's final step, applied at every length.
constexpr uint64_t kHash64Out = 91;

}  // namespace hash_mix

#endif  // VZD_UTIL_HASH_HASH_MIX_H_
