// What the message table test knows of each message of the field tables.
// make_message_cases.py writes the cases as constant data; the one piece of
// code per field is its observer, written against the field's accessors.
#ifndef TOOLS_SCHEMAC_TESTING_SCHEMA_TABLE_CASES_H_
#define TOOLS_SCHEMAC_TESTING_SCHEMA_TABLE_CASES_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "serix/message_lite.h"

namespace orv_schema_testing {

using ::zentrik::serix::MessageLite;

enum class Label { kOptional, kRequired, kRepeated, kPacked };
enum class Kind { kScalar, kEnum, kMessage };

// What a field holds, as text, so that one test reads fields of any type.
struct Observed {
  int count = 0;  // 0 or 1 for a singular field (its presence)
  std::vector<std::string> values;  // a singular field's getter result, or the elements
  // Message fields: the getter, or an element, is the type's default instance.
  bool shared_default = false;

  void Singular(bool has, std::string value) {
    count = has ? 1 : 0;
    values.assign(1, std::move(value));
  }
  void Repeated(int size) { count = size; }
  void Add(std::string value) { values.push_back(std::move(value)); }
};

inline std::string Show(int32_t v) { return std::to_string(v); }
inline std::string Show(int64_t v) { return std::to_string(v); }
inline std::string Show(uint32_t v) { return std::to_string(v); }
inline std::string Show(uint64_t v) { return std::to_string(v); }
inline std::string Show(bool v) { return v ? "true" : "false"; }
inline std::string Show(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}
inline std::string Show(float v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}
// Printable ASCII as it is, every other byte (and \ and ") as \xHH.
inline std::string Show(const std::string& v) {
  std::string out;
  for (unsigned char c : v) {
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}
// A sub-message by its bytes.
inline std::string Show(const MessageLite& v) { return "{" + Show(v.SerializeAsString()) + "}"; }

struct Bytes {
  const char* data;
  size_t size;
  std::string str() const { return std::string(data, size); }
};

struct FieldCase {
  int number;
  const char* name;
  Label label;
  Kind kind;
  int wire;  // the wire type of one value
  const int* enum_values;  // the valid values of an enum field, ascending
  int enum_value_count;
  // Two sample values, encoded without tag, and the text Show gives them.
  // A repeated field takes them in turn.
  Bytes sample[2];
  const char* sample_text[2];
  const char* default_text;  // what the getter of the absent field reads
  int oneof;  // the index of the field's oneof group in the message, or -1
  void (*observe)(const MessageLite&, Observed*);
};

struct MessageCase {
  const char* type_name;
  const char* param_name;
  const MessageLite& (*default_instance)();
  const std::string& (*unknown_fields)(const MessageLite&);
  // A new message move-constructed from `from`, and move assignment, both
  // through the generated class.
  MessageLite* (*move_new)(MessageLite* from);
  void (*move_assign)(MessageLite* to, MessageLite* from);
  const FieldCase* fields;
  int field_count;
  bool has_required;  // a field of the message itself is required
  // The samples can leave it uninitialized, so it is parsed without the
  // required-field check.
  bool parse_partial;

  const FieldCase* begin() const { return fields; }
  const FieldCase* end() const { return fields + field_count; }
};

inline void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.type_name; }

// A singular message extension field, seen through its identifier.
struct ExtensionCase {
  const char* param_name;  // the declaring scope and the field name
  const char* extendee_type_name;
  int number;  // the table's
  int identifier_number;  // what the generated identifier says
  int identifier_type;
  // A number of the extended type's extension ranges that no extension of
  // the tables takes, or 0 when every number is taken.
  int unregistered_number;
  const MessageLite& (*extendee_default)();
  const std::string& (*unknown_fields)(const MessageLite&);
  bool (*has)(const MessageLite&);
  const MessageLite& (*get)(const MessageLite&);
  const MessageLite& (*type_default)();
};

inline void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.param_name; }

std::vector<MessageCase> AllMessageCases();
std::vector<ExtensionCase> AllExtensionCases();
// The number of messages the test's build says the tables list.
size_t ExpectedMessageCount();

}  // namespace orv_schema_testing

#endif  // TOOLS_SCHEMAC_TESTING_SCHEMA_TABLE_CASES_H_
