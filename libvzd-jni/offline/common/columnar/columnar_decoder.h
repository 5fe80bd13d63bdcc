// The column-split form of a serialized message, turned back into the
// message encoding.
//
// Input: a varint-column section (varint32 count; per entry a column index
// byte, a varint64 value count and the varint64 values) and a byte-column
// section (varint32 count; per entry a column index byte, a varint64 length
// and the bytes), nothing after. Every field value sits in the column picked
// by a hash of the path of tags leading to it: the root's context is
// 0x811c9dc5 and a field with tag t in a message of context h has context
// (h ^ t) * 16777619. The tags of a message of context h come from varint
// column ColumnIndex(h), a field's varint, length or nested tags from
// ColumnIndex(c) of its own context c, its raw bytes from byte column
// ColumnIndex(c). Wire type 7 marks a nested message (written as type 2); a
// tag whose low 32 bits are 0 ends a message.
#ifndef VZD_OFFLINE_COMMON_COLUMNAR_COLUMNAR_DECODER_H_
#define VZD_OFFLINE_COMMON_COLUMNAR_COLUMNAR_DECODER_H_

#include <stdint.h>

#include <string>

namespace carmo_vzd_offline {
namespace common {

constexpr uint32_t kColumnarRootContext = 0x811c9dc5u;
constexpr uint32_t kColumnarContextPrime = 16777619u;
// Deeper nesting than the message parser's default recursion limit is
// refused: the rebuilt message could not be parsed anyway.
constexpr int kColumnarMaxNesting = 100;

inline uint32_t ColumnarContext(uint32_t parent, uint32_t tag) {
  return (parent ^ tag) * kColumnarContextPrime;
}

inline int ColumnIndex(uint32_t context) {
  const uint32_t x = context ^ (context >> 16);
  return static_cast<int>((x ^ (x >> 8)) & 255);
}

// True when `input` parses completely and the root message rebuilds; the
// message then replaces `*output`, which is left unchanged on failure.
bool DecodeColumnarMessage(const std::string& input, std::string* output);

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_COLUMNAR_COLUMNAR_DECODER_H_
