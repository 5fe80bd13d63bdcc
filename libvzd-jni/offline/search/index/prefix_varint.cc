/*
 * Reads and writes the 32-bit forms of two to five bytes, splitting a value between the spare bits
 * of the first byte and little-endian bytes behind it.
 */
#include "offline/search/index/prefix_varint.h"

namespace carmo_vzd_offline {
namespace search {

namespace {
// Goes from the last byte down, so that p[0] ends up lowest: 0x45 0x23 gives 0x2345.
uint32_t LittleEndian(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
}  // namespace

// Needs one readable byte at p and a first byte of at least 0x80, as the one-byte form has no
// case. A cut form leaves *v untouched.
const uint8_t* PrefixVarint::ParseLong32(const uint8_t* p, const uint8_t* end, uint32_t* v) {
  const uint8_t b0 = *p;
  const int n = LengthOfFirstByte(b0);
  if (end - p < n) return nullptr;
  switch (n) {
    case 2:
      *v = (b0 & 0x3Fu) | static_cast<uint32_t>(p[1]) << 6;
      break;
    case 3:
      *v = (b0 & 0x1Fu) | LittleEndian(p + 1, 2) << 5;
      break;
    case 4:
      *v = (b0 & 0x0Fu) | LittleEndian(p + 1, 3) << 4;
      break;
    default:
      *v = LittleEndian(p + 1, 4);
      break;
  }
  return p + n;
}

// The casts keep the low eight bits of each shift: 300 becomes 0x80 | 44 = 0xAC, then 300 >> 6 =
// 4.
void PrefixVarint::AppendLong32(std::string* out, uint32_t v) {
  char b[kMaxBytes];
  int n;
  if (v <= 0x3FFF) {
    b[0] = static_cast<char>(0x80 | (v & 0x3F));
    b[1] = static_cast<char>(v >> 6);
    n = 2;
  } else if (v <= 0x1FFFFF) {
    b[0] = static_cast<char>(0xC0 | (v & 0x1F));
    b[1] = static_cast<char>(v >> 5);
    b[2] = static_cast<char>(v >> 13);
    n = 3;
  } else if (v <= 0xFFFFFFF) {
    b[0] = static_cast<char>(0xE0 | (v & 0x0F));
    b[1] = static_cast<char>(v >> 4);
    b[2] = static_cast<char>(v >> 12);
    b[3] = static_cast<char>(v >> 20);
    n = 4;
  } else {
    b[0] = static_cast<char>(0xFF);
    for (int i = 0; i < 4; ++i) b[1 + i] = static_cast<char>(v >> (8 * i));
    n = 5;
  }
  out->append(b, n);
}

}  // namespace search
}  // namespace carmo_vzd_offline
