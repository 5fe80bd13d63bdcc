// The library's hashes of byte strings. Their values key caches, tiles and
// tables, also on disk, so they must never change.
#ifndef VZD_UTIL_HASH_HASH_H_
#define VZD_UTIL_HASH_HASH_H_

#include <stddef.h>
#include <stdint.h>

#include "ovra/strings/stringpiece.h"
#include "util/hash/hash_mix.h"

// The 64-bit hash.
uint64_t Hash64(const char* bytes, size_t length);
// The 64-bit hash with a 64-bit seed.
uint64_t Hash64WithSeed(const char* bytes, size_t length, uint64_t seed);
// The inner hash of both.
uint64_t Hash64Base(const char* bytes, size_t length);
// The inner hash of inputs of at least 65 bytes.
uint64_t Hash64WithSeeds(const char* bytes, size_t length, uint64_t seed0, uint64_t seed1);
// The seeded 32-bit hash; an empty input gives the seed.
uint32_t SeededHash32(const char* bytes, size_t length, uint32_t seed);

inline uint64_t Hash64(StringPiece s) { return Hash64(s.data(), s.size()); }

// The 64-bit string fingerprint is the 64-bit hash under its other name.
inline uint64_t Fingerprint64(const char* bytes, size_t length) { return Hash64(bytes, length); }
inline uint64_t Fingerprint64(StringPiece s) { return Hash64(s.data(), s.size()); }
// Fingerprint64 of the 8 bytes of `word` in little-endian order, inlined for
// hot tables keyed by 8-byte values.
inline uint64_t Fingerprint64OfWord(uint64_t word) {
  return hash_mix::Hash8To16(word, word, 8) ^ hash_mix::kHash64Out;
}

#endif  // VZD_UTIL_HASH_HASH_H_
