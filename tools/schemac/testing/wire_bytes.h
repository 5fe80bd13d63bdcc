// Message bytes written by hand, for tests that hold generated classes to
// the wire form: link orv_schema_wire_bytes and include "wire_bytes.h".
#ifndef TOOLS_SCHEMAC_TESTING_WIRE_BYTES_H_
#define TOOLS_SCHEMAC_TESTING_WIRE_BYTES_H_

#include <cstdint>
#include <initializer_list>
#include <string>

#include "serix/io/coded_stream.h"
#include "serix/message_lite.h"

namespace orv_schema_testing {

inline std::string Varint(uint64_t v) {
  std::string out;
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
  return out;
}

// A negative value takes ten bytes, as int32 and int64 fields write it.
inline std::string SignedVarint(int64_t v) { return Varint(static_cast<uint64_t>(v)); }

inline std::string Key(int number, int wire) {
  return Varint((static_cast<uint64_t>(number) << 3) | static_cast<uint64_t>(wire));
}

inline std::string LittleEndian(uint64_t bits, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
  return out;
}

inline std::string VarintField(int number, uint64_t v) { return Key(number, 0) + Varint(v); }

// A length-delimited field: a sub-message, string, bytes or packed list.
inline std::string LengthDelimited(int number, const std::string& payload) {
  return Key(number, 2) + Varint(payload.size()) + payload;
}

// Bytes listed by value: Bytes({0x0a, 0x02}).
inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// Upper-case hex pairs separated by spaces ("0A 02 10 01"), the notation of
// written golden bytes.
inline std::string HexBytes(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Merges without the required-field check, as sub-messages are parsed.
inline bool ParsePartial(::zentrik::serix::MessageLite* message, const std::string& bytes) {
  ::zentrik::serix::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                               static_cast<int>(bytes.size()));
  return message->MergeFieldsFrom(&input) && input.ConsumedEntireMessage();
}

}  // namespace orv_schema_testing

#endif  // TOOLS_SCHEMAC_TESTING_WIRE_BYTES_H_
