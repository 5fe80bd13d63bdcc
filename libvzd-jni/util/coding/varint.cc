/*
 * Encodes and decodes varints, seven bits per byte with the lowest group first and the top bit set
 * on all but the last byte. Encoders return the position after their output; parsers return the
 * position after the input they used, or null on failure, leaving *value untouched. A separate
 * helper scans a bitmap for its lowest set bit.
 */
#include "util/coding/varint.h"

char* EncodeVarint32ToArray(char* buffer, uint32_t value) {
  return EncodeVarint64ToArray(buffer, value);
}

char* EncodeVarint64ToArray(char* buffer, uint64_t value) {
  unsigned char* p = reinterpret_cast<unsigned char*>(buffer);
  // 300 becomes 0xAC 0x02: the low seven bits (0x2C) with the top bit set, then 300 >> 7 = 2.
  while (value >= 0x80) {
    *p++ = static_cast<unsigned char>(value | 0x80);
    value >>= 7;
  }
  *p++ = static_cast<unsigned char>(value);
  return reinterpret_cast<char*>(p);
}

void PutVarint32(std::string* out, uint32_t value) {
  const size_t old = out->size();
  // Grows the string to the longest possible encoding so the encoder can write in place; the
  // second resize cuts off the unused tail.
  out->resize(old + kMaxVarint32Bytes);
  char* end = EncodeVarint32ToArray(&(*out)[old], value);
  out->resize(static_cast<size_t>(end - out->data()));
}

void PutVarint64(std::string* out, uint64_t value) {
  const size_t old = out->size();
  out->resize(old + kMaxVarint64Bytes);
  char* end = EncodeVarint64ToArray(&(*out)[old], value);
  out->resize(static_cast<size_t>(end - out->data()));
}

// Takes no limit, so the caller must guarantee a terminating byte or ten readable bytes.
const char* ParseVarint64(const char* buffer, uint64_t* value) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer);
  uint64_t result = 0;
  for (int i = 0; i < kMaxVarint64Bytes - 1; ++i) {
    const uint64_t b = p[i];
    result |= (b & 0x7f) << (7 * i);
    if (b < 0x80) {
      *value = result;
      return buffer + i + 1;
    }
  }
  const uint64_t last = p[kMaxVarint64Bytes - 1];
  // Nine bytes supply 63 bits, leaving one for the tenth. A larger value would overflow or ask for
  // an eleventh byte.
  if (last > 1) return nullptr;
  *value = result | (last << 63);
  return buffer + kMaxVarint64Bytes;
}

const char* ParseVarint64WithLimit(const char* buffer, const char* limit, uint64_t* value) {
  if (buffer >= limit) return nullptr;
  // With ten bytes available the unbounded parser cannot run past the limit.
  if (limit - buffer >= kMaxVarint64Bytes) {
    const unsigned char first = static_cast<unsigned char>(*buffer);
    if (first < 0x80) {
      *value = first;
      return buffer + 1;
    }
    return ParseVarint64(buffer, value);
  }
  uint64_t result = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer);
  const unsigned char* end = reinterpret_cast<const unsigned char*>(limit);
  for (int i = 0; p < end; ++i, ++p) {
    const uint64_t b = *p;
    if (i == kMaxVarint64Bytes - 1) {
      if (b > 1) return nullptr;
      *value = result | (b << 63);
      return reinterpret_cast<const char*>(p + 1);
    }
    result |= (b & 0x7f) << (7 * i);
    if (b < 0x80) {
      *value = result;
      return reinterpret_cast<const char*>(p + 1);
    }
  }
  // The input ended while the last byte still announced another.
  return nullptr;
}

const char* Varint::Parse32WithLimit(const char* start, const char* limit, uint32_t* value) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(start);
  const unsigned char* end = reinterpret_cast<const unsigned char*>(limit);
  uint32_t result = 0;
  for (int i = 0; i < kMaxVarint32Bytes && p < end; ++i, ++p) {
    const uint32_t b = *p;
    // The fifth byte supplies only bits 28 to 31, so 15 is its maximum; more would overflow or
    // continue.
    if (i == kMaxVarint32Bytes - 1 && b > 15) return nullptr;
    result |= (b & 0x7f) << (7 * i);
    if (b < 0x80) {
      *value = result;
      return reinterpret_cast<const char*>(p + 1);
    }
  }
  return nullptr;
}

size_t FirstSetBit(const uint64_t* words, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // The zero test must come first, as __builtin_ctzll is undefined for 0. Words {0, 8} give 64 +
    // 3 = 67.
    if (words[i] != 0) return 64 * i + static_cast<size_t>(__builtin_ctzll(words[i]));
  }
  return 64 * count;
}
