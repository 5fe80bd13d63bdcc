#include "offline/search/index/prefix_varint.h"

namespace {

// Little-endian value of `n` bytes.
uint64_t LoadLittleEndian(const char* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return v;
}

char* StoreLittleEndian(char* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) {
    p[i] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  return p + n;
}

// Forms of 1 to 8 bytes of the 64-bit table: length k has 8 - k free bits in
// its first byte (7 for k = 1), behind k - 1 leading ones and a zero.
char* EncodeShort(char* buffer, uint64_t value, int length) {
  if (length == 1) {
    buffer[0] = static_cast<char>(value);
    return buffer + 1;
  }
  const int free_bits = 8 - length;
  const uint8_t marker = static_cast<uint8_t>(0xFF00 >> (length - 1));
  buffer[0] = static_cast<char>(marker | (value & ((1u << free_bits) - 1)));
  return StoreLittleEndian(buffer + 1, value >> free_bits, length - 1);
}

}  // namespace

char* PrefixVarint::Encode32(char* buffer, uint32_t value) {
  if (value < (1u << 28)) {
    const int length = value < (1u << 7) ? 1 : value < (1u << 14) ? 2 : value < (1u << 21) ? 3 : 4;
    return EncodeShort(buffer, value, length);
  }
  buffer[0] = static_cast<char>(0xFF);
  return StoreLittleEndian(buffer + 1, value, 4);
}

char* PrefixVarint::Encode64(char* buffer, uint64_t value) {
  for (int length = 1; length <= 8; ++length) {
    if (value < (uint64_t{1} << (7 * length))) return EncodeShort(buffer, value, length);
  }
  buffer[0] = static_cast<char>(0xFF);
  return StoreLittleEndian(buffer + 1, value, 8);
}

void PrefixVarint::Append32(std::string* out, uint32_t value) {
  if (value < 0x80) {
    out->push_back(static_cast<char>(value));
    return;
  }
  char buffer[kMax32];
  out->append(buffer, Encode32(buffer, value) - buffer);
}

void PrefixVarint::Append64(std::string* out, uint64_t value) {
  char buffer[kMax64];
  out->append(buffer, Encode64(buffer, value) - buffer);
}

int PrefixVarint::Length64(uint8_t first) {
  int ones = 0;
  while (ones < 8 && (first & (0x80 >> ones)) != 0) ++ones;
  return ones + 1;
}

const char* PrefixVarint::Parse32Long(const char* p, uint32_t* value) {
  const uint8_t b = static_cast<uint8_t>(p[0]);
  if (b >= 0xF0) {
    *value = static_cast<uint32_t>(LoadLittleEndian(p + 1, 4));
    return p + 5;
  }
  const int length = Length32(b);
  const int free_bits = 8 - length;
  *value = static_cast<uint32_t>((b & ((1u << free_bits) - 1)) |
                                 (LoadLittleEndian(p + 1, length - 1) << free_bits));
  return p + length;
}

const char* PrefixVarint::Parse64(const char* p, uint64_t* value) {
  const uint8_t b = static_cast<uint8_t>(p[0]);
  const int length = Length64(b);
  if (length == 1) {
    *value = b;
  } else if (length == 9) {
    *value = LoadLittleEndian(p + 1, 8);
  } else {
    const int free_bits = 8 - length;
    *value = (b & ((1u << free_bits) - 1)) | (LoadLittleEndian(p + 1, length - 1) << free_bits);
  }
  return p + length;
}
