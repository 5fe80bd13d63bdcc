// Base-128 varints: 7 bits per byte, least significant group first, bit 7 set
// on every byte but the last. A 32-bit value takes 1 to 5 bytes, a 64-bit
// value 1 to 10, whose tenth byte may only be 0 or 1.
#ifndef VZD_UTIL_CODING_VARINT_H_
#define VZD_UTIL_CODING_VARINT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

constexpr int kMaxVarint32Bytes = 5;
constexpr int kMaxVarint64Bytes = 10;

// Write the varint and return the position behind it.
char* EncodeVarint32ToArray(char* buffer, uint32_t value);
char* EncodeVarint64ToArray(char* buffer, uint64_t value);

void PutVarint32(std::string* out, uint32_t value);
void PutVarint64(std::string* out, uint64_t value);

// Reads a varint known to lie wholly in the buffer; null when its tenth byte
// is above 1.
const char* ParseVarint64(const char* buffer, uint64_t* value);

// Reads a varint from [buffer, limit); null when it runs into the limit or
// is malformed. Never reads at or past the limit.
const char* ParseVarint64WithLimit(const char* buffer, const char* limit, uint64_t* value);

struct Varint {
  // A varint of at most 5 bytes, the fifth at most 15, from [start, limit);
  // null when malformed or cut off by the limit.
  static const char* Parse32WithLimit(const char* start, const char* limit, uint32_t* value);
};

// The index of the lowest set bit of the words (bit 0 of word 0 is 0), or
// 64 * count when none is set.
size_t FirstSetBit(const uint64_t* words, size_t count);

#endif  // VZD_UTIL_CODING_VARINT_H_
