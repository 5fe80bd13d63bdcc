// Exact-key hashing and comparison for the tables that decoded trie blocks
// keep in memory. Keys are read a word at a time, and a key's last bytes by
// the loads that end it: those fall within the stores by which a fresh
// string was copied, where a load across two of them would wait for both.
#ifndef VZD_OFFLINE_SEARCH_INDEX_EXACT_KEYS_H_
#define VZD_OFFLINE_SEARCH_INDEX_EXACT_KEYS_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ovra/strings/stringpiece.h"

namespace carmo_vzd_offline {
namespace search {

// The n (1 to 7) bytes at p as one number (on the little-endian targets the
// value a copy into a zeroed word gives), from overlapping loads.
inline uint64_t LoadShortWord(const char* p, size_t n) {
  const auto byte = [p](size_t i) { return uint64_t{static_cast<uint8_t>(p[i])} << (8 * i); };
  if (n < 4) return byte(0) | byte(n / 2) | byte(n - 1);
  uint32_t low, high;
  memcpy(&low, p, 4);
  memcpy(&high, p + n - 4, 4);
  return uint64_t{low} | uint64_t{high} << (8 * (n - 4));
}

inline uint64_t LoadWord(const char* p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
}

// The hash of a key; the tables live in memory only, so any spread will do.
inline uint64_t ExactKeyHash(StringPiece key) {
  constexpr uint64_t kMix = 0xff51afd7ed558ccdULL;
  const auto mix = [](uint64_t h, uint64_t w) {
    h = (h ^ w) * kMix;
    return h ^ (h >> 32);
  };
  const char* p = key.data();
  const size_t n = key.size();
  uint64_t h = n * 0x9e3779b97f4a7c15ULL;
  if (n < 8) {
    if (n > 0) h = mix(h, LoadShortWord(p, n));
  } else {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) h = mix(h, LoadWord(p + i));
    if (i < n) h = mix(h, LoadWord(p + n - 8));
  }
  return h ^ (h >> 29);
}

// Whether the keys are equal.
inline bool SameKey(StringPiece a, StringPiece b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  if (n < 8) return n == 0 || LoadShortWord(a.data(), n) == LoadShortWord(b.data(), n);
  if (n > 16) return memcmp(a.data(), b.data(), n) == 0;
  return ((LoadWord(a.data()) ^ LoadWord(b.data())) | (LoadWord(a.data() + n - 8) ^ LoadWord(b.data() + n - 8))) == 0;
}

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_EXACT_KEYS_H_
