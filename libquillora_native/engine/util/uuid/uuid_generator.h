// Time-based identifier texts for new elements, in the layout of RFC 4122
// version 1: a per-generator clock sequence and a node chosen at creation.
#ifndef ENGINE_UTIL_UUID_UUID_GENERATOR_H_
#define ENGINE_UTIL_UUID_UUID_GENERATOR_H_

#include <cstdint>
#include <string>

namespace quillora {

class UUIDGenerator {
 public:
  // Only the low 48 bits of `node` appear in the identifiers.
  explicit UUIDGenerator(uint64_t node) : node_(node) {}
  UUIDGenerator(const UUIDGenerator&) = delete;
  UUIDGenerator& operator=(const UUIDGenerator&) = delete;
  virtual ~UUIDGenerator() = default;

  // 100-nanosecond intervals since 1582-10-15 00:00:00 UTC.
  virtual int64_t CurrentTimestamp();

  // A new 36-character identifier, 8-4-4-4-12 lower-case hexadecimal digits.
  std::string Generate();

 private:
  uint16_t clock_sequence_ = 0;  // counts up, wrapping at 2^16
  uint64_t node_;
};

}  // namespace quillora

#endif  // ENGINE_UTIL_UUID_UUID_GENERATOR_H_
