// The cases of the message table test: one per message of the schema
// tables, generated from them by make_message_cases.py.
#ifndef OFFLINE_ROUTING_PROTO_TESTS_MESSAGE_CASES_H_
#define OFFLINE_ROUTING_PROTO_TESTS_MESSAGE_CASES_H_

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "serix/message_lite.h"

namespace routing_proto_testing {

using ::zentrik::serix::MessageLite;

struct FieldCase {
  int number;
  // The tag and sample value(s) as the message writes them.
  std::string wire;
  // For repeated scalars: the same values as one packed block; else empty.
  std::string packed_input;
  std::function<bool(const MessageLite&)> is_default;
  std::function<bool(const MessageLite&)> holds_sample;
  // Enum fields: inputs carrying a value outside the valid set.
  std::vector<std::string> invalid_enum_inputs;
};

struct MessageCase {
  std::string type_name;
  std::function<std::unique_ptr<MessageLite>()> make;
  std::function<std::string(const MessageLite&)> unknown_fields;
  std::vector<FieldCase> fields;
};

template <typename M>
FieldCase FieldCaseOf(int number, std::string wire, std::string packed_input,
                      bool (*is_default)(const M&), bool (*holds_sample)(const M&),
                      std::vector<std::string> invalid_enum_inputs = {}) {
  return FieldCase{number,
                   std::move(wire),
                   std::move(packed_input),
                   [is_default](const MessageLite& m) { return is_default(static_cast<const M&>(m)); },
                   [holds_sample](const MessageLite& m) {
                     return holds_sample(static_cast<const M&>(m));
                   },
                   std::move(invalid_enum_inputs)};
}

template <typename M>
MessageCase CaseOf(const char* type_name, std::vector<FieldCase> fields) {
  return MessageCase{type_name, [] { return std::unique_ptr<MessageLite>(new M()); },
                     [](const MessageLite& m) { return static_cast<const M&>(m).unknown_fields(); },
                     std::move(fields)};
}

const std::vector<MessageCase>& AllMessageCases();

}  // namespace routing_proto_testing

#endif  // OFFLINE_ROUTING_PROTO_TESTS_MESSAGE_CASES_H_
