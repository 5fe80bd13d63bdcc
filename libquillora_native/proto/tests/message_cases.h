// What the generated-class test knows of each engine message: its fields with
// checks written against their own accessors. The cases themselves are
// generated from message_tables.txt into message_cases.inc.
#ifndef PROTO_TESTS_MESSAGE_CASES_H_
#define PROTO_TESTS_MESSAGE_CASES_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "proto/animations.sx.h"
#include "proto/document.sx.h"
#include "proto/elements.sx.h"
#include "proto/export.sx.h"
#include "proto/plenk.sx.h"
#include "proto/qengine.sx.h"
#include "proto/rect_bounds.sx.h"
#include "serix/message_lite.h"

namespace quillora_proto_test {

using ::zentrik::serix::MessageLite;

enum class Kind {
  kUInt32, kInt32, kInt64, kSInt32, kBool, kEnum, kFloat, kDouble, kString, kBytes, kMessage
};
enum class Label { kOptional, kRepeated, kPacked };

// The value every field of a kind is given by the test. The signed ones take
// ten-byte varints (or zigzag), 300 takes two bytes.
constexpr uint32_t kSampleUInt32 = 300;
constexpr int32_t kSampleInt32 = -7;
constexpr int64_t kSampleInt64 = -2;
constexpr int32_t kSampleSInt32 = -3;
constexpr bool kSampleBool = true;
constexpr float kSampleFloat = 1.5f;
constexpr double kSampleDouble = -2.25;
inline std::string SampleString() { return "ab"; }
inline std::string SampleBytes() { return std::string("\0\xff", 2); }
// Enum fields take their largest defined value; message fields an empty
// sub-message.

struct FieldCase {
  int number;
  const char* name;
  Kind kind;
  Label label;
  std::vector<int> enum_values;  // the defined values of an enum field
  bool (*is_default)(const MessageLite&);
  int (*count)(const MessageLite&);  // 0 or 1 for a singular field (its presence)
  bool (*holds_sample)(const MessageLite&);
  // Singular message fields: the getter gives the type's default instance.
  bool (*reads_default_instance)(const MessageLite&);
};

struct MessageCase {
  const char* name;
  const char* schema_file;
  const MessageLite* default_instance;
  const std::string& (*unknown)(const MessageLite&);
  std::vector<FieldCase> fields;
};

inline void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

#include "message_cases.inc"

}  // namespace quillora_proto_test

#endif  // PROTO_TESTS_MESSAGE_CASES_H_
