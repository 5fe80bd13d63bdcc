// Prefix varints: byte-aligned integers whose length is told by the leading
// one bits of their first byte, so that a reader learns it from one byte.
// Shared by the search index and the routing store, hence outside any
// namespace.
//
// 32-bit form, 1 to 5 bytes: 0xxxxxxx | 10xxxxxx +1 | 110xxxxx +2 |
// 1110xxxx +3 | 1111---- +4 (the four bytes are the whole value; writers put
// 0xFF). The low bits of the first byte are the low bits of the value, the
// following bytes (little-endian) the rest.
// 64-bit form, 1 to 9 bytes: the same up to 4 bytes, then 11110xxx +4,
// 111110xx +5, 1111110x +6, 11111110 +7, 11111111 +8. The two forms differ
// from 2^28 up: data is read in the form it was written in.
#ifndef VZD_OFFLINE_SEARCH_INDEX_PREFIX_VARINT_H_
#define VZD_OFFLINE_SEARCH_INDEX_PREFIX_VARINT_H_

#include <stdint.h>

#include <string>

struct PrefixVarint {
  static constexpr int kMax32 = 5;
  static constexpr int kMax64 = 9;

  // Writes the bytes of the value and nothing else; returns the position
  // behind them. `buffer` has room for kMax32 (kMax64) bytes.
  static char* Encode32(char* buffer, uint32_t value);
  static char* Encode64(char* buffer, uint64_t value);
  static void Append32(std::string* out, uint32_t value);
  static void Append64(std::string* out, uint64_t value);

  // The length of the form that starts with this byte.
  static int Length32(uint8_t first) {
    return first < 0x80 ? 1 : first < 0xC0 ? 2 : first < 0xE0 ? 3 : first < 0xF0 ? 4 : 5;
  }
  static int Length64(uint8_t first);

  // Reads a form that lies wholly in the caller's buffer; returns the
  // position behind it. The one- and two-byte forms are decoded inline.
  static const char* Parse32(const char* p, uint32_t* value) {
    const uint8_t b = static_cast<uint8_t>(p[0]);
    if (b < 0x80) {
      *value = b;
      return p + 1;
    }
    if (b < 0xC0) {
      *value = (static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 6) | (b & 0x3F);
      return p + 2;
    }
    return Parse32Long(p, value);
  }
  static const char* Parse64(const char* p, uint64_t* value);

  // As above for a form that may be cut off by `limit`: null when it does not
  // end at or before `limit`. Reads nothing at or past `limit`.
  static const char* Parse32WithLimit(const char* p, const char* limit, uint32_t* value) {
    if (p >= limit || limit - p < Length32(static_cast<uint8_t>(*p))) return nullptr;
    return Parse32(p, value);
  }
  static const uint8_t* Parse32WithLimit(const uint8_t* p, const uint8_t* limit, uint32_t* value) {
    return reinterpret_cast<const uint8_t*>(Parse32WithLimit(
        reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(limit), value));
  }
  static const char* Parse64WithLimit(const char* p, const char* limit, uint64_t* value) {
    if (p >= limit || limit - p < Length64(static_cast<uint8_t>(*p))) return nullptr;
    return Parse64(p, value);
  }

 private:
  static const char* Parse32Long(const char* p, uint32_t* value);
};

#endif  // VZD_OFFLINE_SEARCH_INDEX_PREFIX_VARINT_H_
