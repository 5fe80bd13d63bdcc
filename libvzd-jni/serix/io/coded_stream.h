// Coded streams: decode and encode the message encoding (varints, fixed
// little-endian values, length-delimited bytes) with byte limits and a
// nesting budget.
#ifndef SERIX_IO_CODED_STREAM_H_
#define SERIX_IO_CODED_STREAM_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "serix/io/zero_copy_stream.h"

namespace zentrik {
namespace serix {
namespace io {

class CodedInputStream {
 public:
  CodedInputStream(const uint8_t* buffer, int size);
  explicit CodedInputStream(ZeroCopyInputStream* input);
  ~CodedInputStream();
  CodedInputStream(const CodedInputStream&) = delete;
  CodedInputStream& operator=(const CodedInputStream&) = delete;

  static constexpr int kDefaultRecursionLimit = 100;
  static constexpr int kDefaultTotalBytesLimit = INT_MAX;
  static constexpr int kDefaultTotalBytesWarningThreshold = 32 << 20;

  // 0 at the end of input, at a limit, or on error.
  uint32_t ReadTag() {
    if (buffer_ < buffer_end_ && buffer_[0] < 0x80) {
      last_tag_ = buffer_[0];
      ++buffer_;
      return last_tag_;
    }
    last_tag_ = ReadTagFallback();
    return last_tag_;
  }
  // ReadTag with the clean end at a limit inside the buffer also inline, for
  // loops that meet that end once per message.
  uint32_t ReadTagOrLimit() {
    if (buffer_ < buffer_end_ && buffer_[0] < 0x80) {
      last_tag_ = buffer_[0];
      ++buffer_;
      return last_tag_;
    }
    if (buffer_ == buffer_end_ && buffer_size_after_limit_ > 0 &&
        total_bytes_read_ - buffer_size_after_limit_ < total_bytes_limit_) {
      legitimate_message_end_ = true;
      last_tag_ = 0;
      return 0;
    }
    last_tag_ = ReadTagFallback();
    return last_tag_;
  }
  uint32_t LastTag() const { return last_tag_; }
  bool ConsumedEntireMessage() const { return legitimate_message_end_; }
  // Consumes the tag when the next bytes are exactly its one-byte encoding.
  bool ExpectTag(uint32_t expected) {
    if (expected < 0x80 && buffer_ < buffer_end_ && buffer_[0] == expected) {
      ++buffer_;
      last_tag_ = expected;
      return true;
    }
    return false;
  }

  bool ReadVarint32(uint32_t* value) {
    if (buffer_ < buffer_end_ && buffer_[0] < 0x80) {
      *value = buffer_[0];
      ++buffer_;
      return true;
    }
    return ReadVarint32Fallback(value);
  }
  bool ReadVarint64(uint64_t* value) {
    if (buffer_ < buffer_end_ && buffer_[0] < 0x80) {
      *value = buffer_[0];
      ++buffer_;
      return true;
    }
    return ReadVarint64Fallback(value);
  }
  // A length prefix: at most 2^31-1.
  bool ReadLength(int* length);
  bool ReadLittleEndian32(uint32_t* value);
  bool ReadLittleEndian64(uint64_t* value);
  bool ReadRaw(void* buffer, int size);
  bool ReadString(std::string* buffer, int size);
  bool Skip(int count);

  // The limit operations are inline: every sub-message read pushes and pops
  // one.
  using Limit = int;
  Limit PushLimit(int byte_limit) {
    const int current_position = CurrentPosition();
    const Limit old_limit = current_limit_;
    if (byte_limit >= 0 && byte_limit <= INT_MAX - current_position) {
      current_limit_ = current_position + byte_limit;
    } else {
      current_limit_ = INT_MAX;
    }
    if (old_limit < current_limit_) current_limit_ = old_limit;
    RecomputeBufferLimits();
    return old_limit;
  }
  void PopLimit(Limit limit) {
    current_limit_ = limit;
    RecomputeBufferLimits();
    legitimate_message_end_ = false;
  }
  int BytesUntilLimit() const;
  // Reads a length and pushes it as a limit.
  Limit PushLengthLimit();

  void SetTotalBytesLimit(int total_bytes_limit, int warning_threshold);
  int BytesUntilTotalBytesLimit() const;
  int CurrentPosition() const {
    return total_bytes_read_ - (BufferSize() + buffer_size_after_limit_);
  }

  void SetRecursionLimit(int limit);
  int RecursionBudget() const { return recursion_budget_; }

  // An optional budget of the bytes that parsing from this stream may
  // allocate: each sub-message and string read, and each block a repeated
  // number grows, charges what it makes (see WireFormatLite), and a read
  // beyond the budget fails. Without one, as by default, parsing is
  // unbounded and nothing is counted.
  void SetAllocationBudget(size_t bytes) {
    has_allocation_budget_ = true;
    allocation_budget_ = bytes;
  }
  bool HasAllocationBudget() const { return has_allocation_budget_; }
  // What is left of the budget; meaningful only when there is one.
  size_t AllocationBudgetLeft() const { return allocation_budget_; }
  // Takes `bytes` from the budget; false, and nothing taken, when fewer
  // are left. Always true without a budget.
  bool ChargeAllocation(size_t bytes) {
    if (!has_allocation_budget_) return true;
    if (bytes > allocation_budget_) return false;
    allocation_budget_ -= bytes;
    return true;
  }

  // Pushes `length` as a limit and takes one level of the nesting budget;
  // gives the previous limit and the remaining budget.
  std::pair<Limit, int> EnterSubMessage(int length) {
    const Limit old_limit = PushLimit(length);
    return {old_limit, --recursion_budget_};
  }
  // Gives whether the sub-message ended cleanly at its limit.
  bool LeaveSubMessage(Limit limit) {
    const bool clean_end = legitimate_message_end_;
    PopLimit(limit);
    ++recursion_budget_;
    return clean_end;
  }
  bool PopLimitCheckingEnd(Limit limit);
  // EnterSubMessage and LeaveSubMessage for a sub-message that the current
  // buffer holds (0 <= length <= BufferSize()): the same states, computed
  // from the buffer alone. Between the two, the limits pushed must be popped
  // and no read may fail; the leave is given what the enter gave.
  struct BufferedSubMessage {
    Limit old_limit;
    int beyond;  // the buffer's bytes past the sub-message
    int recursion_budget;
  };
  BufferedSubMessage EnterBufferedSubMessage(int length) {
    const Limit old_limit = current_limit_;
    const int beyond = BufferSize() - length;
    buffer_end_ -= beyond;
    buffer_size_after_limit_ += beyond;
    current_limit_ = total_bytes_read_ - buffer_size_after_limit_;
    return {old_limit, beyond, --recursion_budget_};
  }
  bool LeaveBufferedSubMessage(const BufferedSubMessage& entered) {
    const bool clean_end = legitimate_message_end_;
    current_limit_ = entered.old_limit;
    buffer_end_ += entered.beyond;
    buffer_size_after_limit_ -= entered.beyond;
    legitimate_message_end_ = false;
    ++recursion_budget_;
    return clean_end;
  }
  bool EnterGroup() { return --recursion_budget_ >= 0; }
  void LeaveGroup() {
    if (recursion_budget_ < recursion_limit_) ++recursion_budget_;
  }

  // Direct access to the unread part of the current buffer.
  const uint8_t* BufferStart() const { return buffer_; }
  int BufferSize() const { return static_cast<int>(buffer_end_ - buffer_); }
  void Advance(int count) { buffer_ += count; }

 private:
  bool Refresh();
  void RecomputeBufferLimits() {
    buffer_end_ += buffer_size_after_limit_;
    const int closest_limit =
        current_limit_ < total_bytes_limit_ ? current_limit_ : total_bytes_limit_;
    if (closest_limit < total_bytes_read_) {
      buffer_size_after_limit_ = total_bytes_read_ - closest_limit;
      buffer_end_ -= buffer_size_after_limit_;
    } else {
      buffer_size_after_limit_ = 0;
    }
  }
  void BackUpInputToCurrentPosition();
  void PrintTotalBytesLimitError();
  uint32_t ReadTagFallback();
  bool ReadVarint32Fallback(uint32_t* value);
  bool ReadVarint64Fallback(uint64_t* value);
  bool ReadVarint64Slow(uint64_t* value);
  // Whether a varint starting at buffer_ must end inside the buffer.
  bool VarintEndsInBuffer() const {
    return BufferSize() >= 10 || (buffer_end_ > buffer_ && buffer_end_[-1] < 0x80);
  }

  const uint8_t* buffer_;
  const uint8_t* buffer_end_;
  ZeroCopyInputStream* input_;
  int total_bytes_read_;
  int overflow_bytes_;
  uint32_t last_tag_;
  bool legitimate_message_end_;
  [[maybe_unused]] bool aliasing_enabled_;  // always false
  int current_limit_;
  int buffer_size_after_limit_;
  int total_bytes_limit_;
  int total_bytes_warning_threshold_;
  int recursion_budget_;
  int recursion_limit_;
  bool has_allocation_budget_ = false;
  size_t allocation_budget_ = 0;
  [[maybe_unused]] const void* extension_pool_;  // extension lookup: always null
  [[maybe_unused]] void* extension_factory_;
};

class CodedOutputStream {
 public:
  explicit CodedOutputStream(ZeroCopyOutputStream* output, bool do_eager_refresh = true);
  ~CodedOutputStream();
  CodedOutputStream(const CodedOutputStream&) = delete;
  CodedOutputStream& operator=(const CodedOutputStream&) = delete;

  // Gives unused buffer space back to the stream.
  void Trim();

  void WriteRaw(const void* data, int size);
  void WriteAliased(const void* data, int size);
  void WriteRawAliasable(const void* data, int size) {
    if (aliasing_enabled_) {
      WriteAliased(data, size);
    } else {
      WriteRaw(data, size);
    }
  }
  void WriteLittleEndian32(uint32_t value);
  void WriteLittleEndian64(uint64_t value);
  void WriteVarint32(uint32_t value) {
    if (buffer_size_ >= 5) {
      uint8_t* end = WriteVarint32ToArray(value, buffer_);
      Advance(static_cast<int>(end - buffer_));
    } else {
      WriteVarint32Slow(value);
    }
  }
  void WriteVarint64(uint64_t value);
  void WriteVarintSignExtended(int32_t value) {
    WriteVarint64(static_cast<uint64_t>(static_cast<int64_t>(value)));
  }
  void WriteTag(uint32_t tag) { WriteVarint32(tag); }

  bool HadError() const { return had_error_; }
  int ByteCount() const { return total_bytes_ - buffer_size_; }
  // Room for `size` bytes written directly, or null.
  uint8_t* ReserveDirect(int size);

  void SetAliasingAllowed(bool allowed) { aliasing_enabled_ = allowed && output_->SupportsAliasing(); }
  void SetDeterministic(bool value) {
    is_deterministic_set_ = true;
    is_deterministic_ = value;
  }
  bool IsDeterministic() const {
    return is_deterministic_set_ ? is_deterministic_ : default_deterministic_;
  }

  static int VarintSize32(uint32_t value) {
    // floor(highest set bit / 7) + 1, with value | 1 so that 0 takes 1 byte.
    return (31 - __builtin_clz(value | 1)) / 7 + 1;
  }
  static int VarintSize64(uint64_t value) { return (63 - __builtin_clzll(value | 1)) / 7 + 1; }
  static int VarintSize32SignExtended(int32_t value) {
    return value < 0 ? 10 : VarintSize32(static_cast<uint32_t>(value));
  }

  static uint8_t* WriteVarint32ToArray(uint32_t value, uint8_t* target) {
    while (value >= 0x80) {
      *target++ = static_cast<uint8_t>(value | 0x80);
      value >>= 7;
    }
    *target++ = static_cast<uint8_t>(value);
    return target;
  }
  static uint8_t* WriteVarint64ToArray(uint64_t value, uint8_t* target) {
    while (value >= 0x80) {
      *target++ = static_cast<uint8_t>(value | 0x80);
      value >>= 7;
    }
    *target++ = static_cast<uint8_t>(value);
    return target;
  }
  static uint8_t* WriteLittleEndian32ToArray(uint32_t value, uint8_t* target) {
    for (int i = 0; i < 4; ++i) target[i] = static_cast<uint8_t>(value >> (8 * i));
    return target + 4;
  }
  static uint8_t* WriteLittleEndian64ToArray(uint64_t value, uint8_t* target) {
    for (int i = 0; i < 8; ++i) target[i] = static_cast<uint8_t>(value >> (8 * i));
    return target + 8;
  }

 private:
  bool Refresh();
  void Advance(int count) {
    buffer_ += count;
    buffer_size_ -= count;
  }
  void WriteVarint32Slow(uint32_t value);

  static bool default_deterministic_;

  ZeroCopyOutputStream* output_;
  uint8_t* buffer_;
  int buffer_size_;
  int total_bytes_;
  bool had_error_;
  bool aliasing_enabled_;
  bool is_deterministic_set_;
  bool is_deterministic_;
};

}  // namespace io
}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_IO_CODED_STREAM_H_
