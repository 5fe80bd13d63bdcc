// Coders of the integers, integer vectors and strings of stored feature
// sources. A decoder reads from the front of an input view and advances it
// past what it consumed; coders append to an output string. Every failure
// is code 2 unless a nested coder's error is passed on.
#ifndef VZD_OFFLINE_SEARCH_TRANSCODE_TRANSCODE_H_
#define VZD_OFFLINE_SEARCH_TRANSCODE_TRANSCODE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "offline/common/status.h"
#include "offline/common/statusor.h"
#include "wireless/qestral/proto/transcode_formats.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace transcode {

// The most bytes one string may decode to, everything nested in it counted.
// A string is one stored feature record, which the search parses whole and
// keeps among the 2 MiB of decoded records that every tile shares
// (kFeatureStringCacheBytes); a record of half that cache would push out the
// rest on each read, and real records stay within tens of KB. Without the
// bound, a value coded in no bytes (an empty string, a 0-byte integer) and
// counts that cost no bits (a 0-bit count with an offset) let a few input
// bytes name terabytes, one nesting level multiplying the next. Every
// occurrence of a field decodes to 2 bytes at least (tag and value), so this
// also bounds the occurrences of a string to half as many.
constexpr uint64_t kMaxDecodedStringBytes = uint64_t{1} << 20;

class StringDecoder {
 public:
  virtual ~StringDecoder() = default;
  // Reads one coded string and appends its bytes to output. A string that
  // would decode to more than kMaxDecodedStringBytes is code 2, refused
  // before the message that claims too much expands.
  common::Status Decode(std::string_view* input, std::string* output) const;
  // Consumes one coded string; refuses what Decode refuses.
  common::Status Skip(std::string_view* input) const;

  // Decode and Skip of a string within another: *budget is what the whole
  // string may still decode to, and is lowered by this string's bytes. A
  // string above it is code 2.
  virtual common::Status DecodeWithin(std::string_view* input, uint64_t* budget, std::string* output) const = 0;
  virtual common::Status SkipWithin(std::string_view* input, uint64_t* budget) const = 0;
  // The fewest bytes any string of this coding decodes to, taken as at most
  // kMaxDecodedStringBytes + 1: what a message claims for each of its
  // occurrences before decoding them.
  virtual uint64_t LeastDecodedBytes() const = 0;
};

class StringEncoder {
 public:
  virtual ~StringEncoder() = default;
  // A value longer than kMaxDecodedStringBytes is code 2: it could not be
  // read back.
  virtual common::Status Encode(std::string_view value, std::string* output) = 0;
};

template <typename T>
class IntDecoder {
 public:
  virtual ~IntDecoder() = default;
  virtual common::Status Decode(std::string_view* input, T* value) const = 0;
  virtual common::Status Skip(std::string_view* input) const = 0;
};

template <typename T>
class IntEncoder {
 public:
  virtual ~IntEncoder() = default;
  virtual common::Status Encode(T value, std::string* output) = 0;
};

class FixedVectorIntDecoder {
 public:
  virtual ~FixedVectorIntDecoder() = default;
  // Reads the whole vector into values[0 .. elements - 1]; a capacity below
  // the vector's element count is code 2.
  virtual common::Status Decode(std::string_view* input, uint32_t* values, int64_t capacity) const = 0;
};

class FixedVectorIntEncoder {
 public:
  virtual ~FixedVectorIntEncoder() = default;
  // Appends zeroed room for one vector and returns its position.
  virtual common::StatusOr<int64_t> Reserve(std::string* output) = 0;
  // Fills the room at position; on failure output is unchanged.
  virtual common::Status Write(const std::vector<uint32_t>& values, int64_t position,
                               std::string* output) = 0;
};

common::StatusOr<std::unique_ptr<IntDecoder<uint32_t>>> MakeIntDecoder32(const IntFormat& format);
common::StatusOr<std::unique_ptr<IntDecoder<uint64_t>>> MakeIntDecoder64(const IntFormat& format);
common::StatusOr<std::unique_ptr<IntEncoder<uint32_t>>> MakeIntEncoder32(const IntFormat& format);
common::StatusOr<std::unique_ptr<IntEncoder<uint64_t>>> MakeIntEncoder64(const IntFormat& format);
common::StatusOr<std::unique_ptr<StringDecoder>> MakeStringDecoder(const StringFormat& format);
common::StatusOr<std::unique_ptr<StringEncoder>> MakeStringEncoder(const StringFormat& format);
common::StatusOr<std::unique_ptr<FixedVectorIntDecoder>> MakeFixedVectorIntDecoder(
    const FixedVectorIntFormat& format);
common::StatusOr<std::unique_ptr<FixedVectorIntEncoder>> MakeFixedVectorIntEncoder(
    const FixedVectorIntFormat& format);

namespace internal {
// The message coding of a string (message_transcode.cc).
common::StatusOr<std::unique_ptr<StringDecoder>> MakeMessageDecoder(const StringFormat_Message& format);
common::StatusOr<std::unique_ptr<StringEncoder>> MakeMessageEncoder(const StringFormat_Message& format);
// Code 2, the failure of every coder here.
common::Status TranscodeError();
// Takes bytes from a decoding budget; false, and the budget unchanged, when
// it holds fewer.
inline bool Spend(uint64_t bytes, uint64_t* budget) {
  if (bytes > *budget) return false;
  *budget -= bytes;
  return true;
}
}  // namespace internal

}  // namespace transcode
}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_TRANSCODE_TRANSCODE_H_
