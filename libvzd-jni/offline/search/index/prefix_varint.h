// PrefixVarint: an unsigned 32-bit value in 1 to 5 bytes whose length is
// told by the first byte:
//   b0 < 0x80          1 byte:  v
//   0x80 <= b0 < 0xC0  2 bytes: (b0 & 0x3F) | b1 << 6
//   0xC0 <= b0 < 0xE0  3 bytes: (b0 & 0x1F) | (2 bytes LE) << 5
//   0xE0 <= b0 < 0xF0  4 bytes: (b0 & 0x0F) | (3 bytes LE) << 4
//   b0 >= 0xF0         5 bytes: the next 4 bytes LE (written with b0 = 0xFF)
// The writer always uses the shortest form.
#ifndef VZD_OFFLINE_SEARCH_INDEX_PREFIX_VARINT_H_
#define VZD_OFFLINE_SEARCH_INDEX_PREFIX_VARINT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace carmo_vzd_offline {
namespace search {

class PrefixVarint {
 public:
  static constexpr int kMaxBytes = 5;

  // The bytes the value takes, from its first byte.
  static int LengthOfFirstByte(uint8_t b0) {
    return b0 < 0x80 ? 1 : b0 < 0xC0 ? 2 : b0 < 0xE0 ? 3 : b0 < 0xF0 ? 4 : 5;
  }
  static int Length32(uint32_t v) {
    return v <= 0x7F ? 1 : v <= 0x3FFF ? 2 : v <= 0x1FFFFF ? 3 : v <= 0xFFFFFFF ? 4 : 5;
  }

  // Reads one value from [p, end); the position after it, or null when the
  // value does not end before `end`.
  static const uint8_t* Parse32(const uint8_t* p, const uint8_t* end, uint32_t* v) {
    if (p >= end) return nullptr;
    const uint8_t b0 = *p;
    if (b0 < 0x80) {
      *v = b0;
      return p + 1;
    }
    if (b0 < 0xC0) {
      if (end - p < 2) return nullptr;
      *v = (b0 & 0x3Fu) | static_cast<uint32_t>(p[1]) << 6;
      return p + 2;
    }
    return ParseLong32(p, end, v);
  }
  static const char* Parse32(const char* p, const char* end, uint32_t* v) {
    return reinterpret_cast<const char*>(Parse32(reinterpret_cast<const uint8_t*>(p),
                                                 reinterpret_cast<const uint8_t*>(end), v));
  }

  static void Append32(std::string* out, uint32_t v) {
    if (v <= 0x7F) {
      out->push_back(static_cast<char>(v));
    } else {
      AppendLong32(out, v);
    }
  }

 private:
  // The forms of two or more bytes.
  static const uint8_t* ParseLong32(const uint8_t* p, const uint8_t* end, uint32_t* v);
  static void AppendLong32(std::string* out, uint32_t v);
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_PREFIX_VARINT_H_
