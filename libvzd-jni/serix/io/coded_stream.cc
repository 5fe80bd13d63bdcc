/*
 * Reads and writes wire-format values over streams that supply memory in chunks. The input side
 * keeps a window from buffer_ to buffer_end_ and calls Refresh for the next chunk when the window
 * is used up; total_bytes_read_ counts to the end of the chunk, including bytes held back behind a
 * limit. The output side likewise counts a chunk in total_bytes_ as soon as it is fetched. Both
 * therefore hand the unused tail back, in BackUpInputToCurrentPosition and Trim, and their
 * destructors do so too, so a stream given to them must outlive them.
 */
#include "serix/io/coded_stream.h"

#include <algorithm>

#include "serix/stubs/logging.h"

namespace zentrik {
namespace serix {
namespace io {

namespace {

constexpr char kFile[] = "serix/io/coded_stream";
constexpr int kMaxVarintBytes = 10;
constexpr int kMaxVarint32Bytes = 5;

bool NextNonEmpty(ZeroCopyInputStream* input, const void** data, int* size) {
  bool success;
  do {
    success = input->Next(data, size);
  } while (success && *size == 0);
  return success;
}

}  // namespace

// For a flat array the whole size counts as read and is also the current limit, so Refresh stops
// at the end without touching the null input_.
CodedInputStream::CodedInputStream(const uint8_t* buffer, int size)
    : buffer_(buffer),
      buffer_end_(buffer + size),
      input_(nullptr),
      total_bytes_read_(size),
      overflow_bytes_(0),
      last_tag_(0),
      legitimate_message_end_(false),
      aliasing_enabled_(false),
      current_limit_(size),
      buffer_size_after_limit_(0),
      total_bytes_limit_(kDefaultTotalBytesLimit),
      total_bytes_warning_threshold_(kDefaultTotalBytesWarningThreshold),
      recursion_budget_(kDefaultRecursionLimit),
      recursion_limit_(kDefaultRecursionLimit),
      extension_pool_(nullptr),
      extension_factory_(nullptr) {}

CodedInputStream::CodedInputStream(ZeroCopyInputStream* input)
    : buffer_(nullptr),
      buffer_end_(nullptr),
      input_(input),
      total_bytes_read_(0),
      overflow_bytes_(0),
      last_tag_(0),
      legitimate_message_end_(false),
      aliasing_enabled_(false),
      current_limit_(INT_MAX),
      buffer_size_after_limit_(0),
      total_bytes_limit_(kDefaultTotalBytesLimit),
      total_bytes_warning_threshold_(kDefaultTotalBytesWarningThreshold),
      recursion_budget_(kDefaultRecursionLimit),
      recursion_limit_(kDefaultRecursionLimit),
      extension_pool_(nullptr),
      extension_factory_(nullptr) {
  Refresh();
}

CodedInputStream::~CodedInputStream() {
  if (input_ != nullptr) BackUpInputToCurrentPosition();
  // -2 means Refresh has logged its size warning. Unread bytes have been backed up by now, so the
  // total covers only what was consumed.
  if (total_bytes_warning_threshold_ == -2) {
    SERIX_LOG(WARNING, kFile, 81) << "The total number of bytes read was " << total_bytes_read_;
  }
}

void CodedInputStream::BackUpInputToCurrentPosition() {
  // With 100 bytes read, 30 consumed and 20 behind a limit, the window is 50 and 70 go back,
  // taking the total to 30. Overflow bytes go back too, but were never counted in the total.
  const int backup_bytes = BufferSize() + buffer_size_after_limit_ + overflow_bytes_;
  if (backup_bytes > 0) {
    input_->BackUp(backup_bytes);
    total_bytes_read_ -= BufferSize() + buffer_size_after_limit_;
    buffer_end_ = buffer_;
    buffer_size_after_limit_ = 0;
    overflow_bytes_ = 0;
  }
}

int CodedInputStream::BytesUntilLimit() const {
  if (current_limit_ == INT_MAX) return -1;
  return current_limit_ - CurrentPosition();
}

CodedInputStream::Limit CodedInputStream::PushLengthLimit() {
  uint32_t length;
  if (!ReadVarint32(&length)) length = 0;
  return PushLimit(static_cast<int>(length));
}

void CodedInputStream::SetTotalBytesLimit(int total_bytes_limit, int warning_threshold) {
  total_bytes_limit_ = std::max(CurrentPosition(), total_bytes_limit);
  total_bytes_warning_threshold_ = warning_threshold >= 0 ? warning_threshold : -1;
  RecomputeBufferLimits();
}

int CodedInputStream::BytesUntilTotalBytesLimit() const {
  if (total_bytes_limit_ == INT_MAX) return -1;
  return total_bytes_limit_ - CurrentPosition();
}

void CodedInputStream::SetRecursionLimit(int limit) {
  // Shifts the budget by the change, so levels in use stay counted: limit 100 with 97 left, set to
  // 50, leaves 47.
  recursion_budget_ += limit - recursion_limit_;
  recursion_limit_ = limit;
}

bool CodedInputStream::PopLimitCheckingEnd(Limit limit) {
  // Taken before PopLimit, so it is the state in which the inner message ended.
  const bool clean_end = legitimate_message_end_;
  PopLimit(limit);
  return clean_end;
}

void CodedInputStream::PrintTotalBytesLimitError() {
  SERIX_LOG(ERROR, kFile, 207)
      << "A protocol message was rejected because it was too big (more than "
      << total_bytes_limit_
      << " bytes).  To increase the limit (or to disable these warnings), see "
         "CodedInputStream::SetTotalBytesLimit() in zentrik/serix/io/coded_stream.";
}

// Replaces the window, so callers consume it first. Returns false at a limit, after overflow or at
// the end of input.
bool CodedInputStream::Refresh() {
  if (buffer_size_after_limit_ > 0 || overflow_bytes_ > 0 ||
      total_bytes_read_ == current_limit_) {
    // Only the total limit is an error; stopping at a pushed limit is normal. With 100 bytes read,
    // 36 held back and a total limit of 64, the position 100 - 36 reaches 64 and the error is
    // logged.
    if (total_bytes_read_ - buffer_size_after_limit_ >= total_bytes_limit_ &&
        total_bytes_limit_ != current_limit_) {
      PrintTotalBytesLimitError();
    }
    return false;
  }
  if (input_ == nullptr) return false;
  if (total_bytes_warning_threshold_ >= 0 &&
      total_bytes_read_ >= total_bytes_warning_threshold_) {
    SERIX_LOG(INFO, kFile, 610)
        << "Reading dangerously large protocol message.  If the message turns "
           "out to be larger than "
        << total_bytes_limit_
        << " bytes, parsing will be halted for security reasons.  To increase "
           "the limit (or to disable these warnings), see "
           "CodedInputStream::SetTotalBytesLimit() in zentrik/serix/io/coded_stream.";
    // Stops the warning from repeating and asks the destructor for the final count.
    total_bytes_warning_threshold_ = -2;
  }
  const void* data;
  int size;
  if (!NextNonEmpty(input_, &data, &size)) {
    buffer_ = nullptr;
    buffer_end_ = nullptr;
    return false;
  }
  SERIX_CHECK(size >= 0, kFile, 627, "CHECK failed: (buffer_size) >= (0): ");
  buffer_ = static_cast<const uint8_t*>(data);
  buffer_end_ = buffer_ + size;
  if (total_bytes_read_ <= INT_MAX - size) {
    total_bytes_read_ += size;
  } else {
    // The total must stay within int. At INT_MAX - 10 a chunk of 100 puts 90 bytes in
    // overflow_bytes_ and leaves a window of 10; the next Refresh then fails.
    overflow_bytes_ = total_bytes_read_ - (INT_MAX - size);
    buffer_end_ -= overflow_bytes_;
    total_bytes_read_ = INT_MAX;
  }
  RecomputeBufferLimits();
  return true;
}

bool CodedInputStream::Skip(int count) {
  if (count < 0) return false;
  const int original_buffer_size = BufferSize();
  if (count <= original_buffer_size) {
    Advance(count);
    return true;
  }
  if (buffer_size_after_limit_ > 0) {
    Advance(original_buffer_size);
    return false;
  }
  count -= original_buffer_size;
  buffer_ = nullptr;
  buffer_end_ = nullptr;
  const int closest_limit = std::min(current_limit_, total_bytes_limit_);
  // The window is used up, so total_bytes_read_ is now the position itself. A skip past the
  // closest limit moves up to it and fails.
  const int bytes_until_limit = closest_limit - total_bytes_read_;
  if (bytes_until_limit < count) {
    if (bytes_until_limit > 0 && input_ != nullptr) {
      total_bytes_read_ = closest_limit;
      input_->Skip(bytes_until_limit);
    }
    return false;
  }
  if (input_ == nullptr) return false;
  total_bytes_read_ += count;
  return input_->Skip(count);
}

// On failure the bytes up to that point have been copied and consumed.
bool CodedInputStream::ReadRaw(void* buffer, int size) {
  if (size < 0) return false;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int current_buffer_size;
  while ((current_buffer_size = BufferSize()) < size) {
    if (current_buffer_size > 0) memcpy(out, buffer_, current_buffer_size);
    out += current_buffer_size;
    size -= current_buffer_size;
    Advance(current_buffer_size);
    if (!Refresh()) return false;
  }
  if (size > 0) memcpy(out, buffer_, size);
  Advance(size);
  return true;
}

bool CodedInputStream::ReadString(std::string* buffer, int size) {
  if (size < 0) return false;
  if (BufferSize() >= size) {
    buffer->assign(reinterpret_cast<const char*>(buffer_), size);
    Advance(size);
    return true;
  }
  buffer->clear();
  const int closest_limit = std::min(current_limit_, total_bytes_limit_);
  if (closest_limit != INT_MAX) {
    const int bytes_to_limit = closest_limit - CurrentPosition();
    // Reserves only when a limit shows that the size is possible; a claimed 1000000000 bytes with
    // 20 left allocates nothing up front. With no limit the string grows chunk by chunk.
    if (size > 0 && size <= bytes_to_limit) buffer->reserve(size);
  }
  int current_buffer_size;
  while ((current_buffer_size = BufferSize()) < size) {
    if (current_buffer_size > 0) {
      buffer->append(reinterpret_cast<const char*>(buffer_), current_buffer_size);
    }
    size -= current_buffer_size;
    Advance(current_buffer_size);
    if (!Refresh()) return false;
  }
  buffer->append(reinterpret_cast<const char*>(buffer_), size);
  Advance(size);
  return true;
}

bool CodedInputStream::ReadLittleEndian32(uint32_t* value) {
  uint8_t bytes[4];
  const uint8_t* p;
  if (BufferSize() >= 4) {
    p = buffer_;
    Advance(4);
  } else {
    if (!ReadRaw(bytes, 4)) return false;
    p = bytes;
  }
  *value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return true;
}

bool CodedInputStream::ReadLittleEndian64(uint64_t* value) {
  uint8_t bytes[8];
  const uint8_t* p;
  if (BufferSize() >= 8) {
    p = buffer_;
    Advance(8);
  } else {
    if (!ReadRaw(bytes, 8)) return false;
    p = bytes;
  }
  uint64_t result = 0;
  for (int i = 7; i >= 0; --i) result = (result << 8) | p[i];
  *value = result;
  return true;
}

// Inside the buffer p is read without bounds checks, which relies on VarintEndsInBuffer. The bytes
// AC 02 give 0x2C + (2 << 7) = 300, and ten bytes without an end fail with buffer_ unmoved.
bool CodedInputStream::ReadVarint32Fallback(uint32_t* value) {
  if (!VarintEndsInBuffer()) {
    uint64_t wide;
    if (!ReadVarint64Slow(&wide)) return false;
    *value = static_cast<uint32_t>(wide);
    return true;
  }
  const uint8_t* p = buffer_;
  uint32_t result = 0;
  int i = 0;
  for (; i < kMaxVarint32Bytes; ++i) {
    const uint8_t b = p[i];
    result |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
    if (b < 0x80) {
      buffer_ = p + i + 1;
      *value = result;
      return true;
    }
  }
  // The high bits of a longer value are dropped.
  for (; i < kMaxVarintBytes; ++i) {
    if (p[i] < 0x80) {
      buffer_ = p + i + 1;
      *value = result;
      return true;
    }
  }
  return false;
}

bool CodedInputStream::ReadVarint64Fallback(uint64_t* value) {
  if (!VarintEndsInBuffer()) return ReadVarint64Slow(value);
  const uint8_t* p = buffer_;
  uint64_t result = 0;
  for (int i = 0; i < kMaxVarintBytes; ++i) {
    const uint8_t b = p[i];
    result |= static_cast<uint64_t>(b & 0x7f) << (7 * i);
    if (b < 0x80) {
      buffer_ = p + i + 1;
      *value = result;
      return true;
    }
  }
  return false;
}

// Takes one byte at a time, so a varint may span chunks. On failure the value is 0 and the bytes
// read stay consumed.
bool CodedInputStream::ReadVarint64Slow(uint64_t* value) {
  uint64_t result = 0;
  int count = 0;
  uint8_t b;
  do {
    if (count == kMaxVarintBytes) {
      *value = 0;
      return false;
    }
    while (buffer_ == buffer_end_) {
      if (!Refresh()) {
        *value = 0;
        return false;
      }
    }
    b = *buffer_;
    result |= static_cast<uint64_t>(b & 0x7f) << (7 * count);
    Advance(1);
    ++count;
  } while (b & 0x80);
  *value = result;
  return true;
}

bool CodedInputStream::ReadLength(int* length) {
  uint64_t value;
  // Read at full width so that a length of 2^32 + 5 is refused rather than cut down to 5.
  if (!ReadVarint64(&value)) return false;
  if (value > static_cast<uint64_t>(INT_MAX)) return false;
  *length = static_cast<int>(value);
  return true;
}

// Returns 0 for a clean end, a failed read and a literal zero tag alike; legitimate_message_end_
// is what marks the clean end.
uint32_t CodedInputStream::ReadTagFallback() {
  if (VarintEndsInBuffer()) {
    if (buffer_[0] == 0) {
      Advance(1);
      return 0;
    }
    uint32_t tag;
    if (!ReadVarint32Fallback(&tag)) return 0;
    return tag;
  }
  // The position is at a limit but still below the total limit, so the message ends here without
  // asking for more input.
  if (BufferSize() == 0 &&
      (buffer_size_after_limit_ > 0 || total_bytes_read_ == current_limit_) &&
      total_bytes_read_ - buffer_size_after_limit_ < total_bytes_limit_) {
    legitimate_message_end_ = true;
    return 0;
  }
  if (BufferSize() == 0 && !Refresh()) {
    const int position = total_bytes_read_ - buffer_size_after_limit_;
    // When input runs out below the total limit the end is clean. At the total limit it is clean
    // only if the current limit is the same, that is, the message was meant to end there.
    legitimate_message_end_ =
        position < total_bytes_limit_ || current_limit_ == total_bytes_limit_;
    return 0;
  }
  uint64_t wide;
  if (!ReadVarint64(&wide)) return 0;
  return static_cast<uint32_t>(wide);
}

bool CodedOutputStream::default_deterministic_ = false;

CodedOutputStream::CodedOutputStream(ZeroCopyOutputStream* output, bool do_eager_refresh)
    : output_(output),
      buffer_(nullptr),
      buffer_size_(0),
      total_bytes_(0),
      had_error_(false),
      aliasing_enabled_(false),
      is_deterministic_set_(false),
      is_deterministic_(false) {
  if (do_eager_refresh) {
    Refresh();
    // The first fetch failing is not an error until something is written.
    had_error_ = false;
  }
}

CodedOutputStream::~CodedOutputStream() { Trim(); }

// With 100 of 4096 bytes filled, 3996 go back and total_bytes_ drops to 100.
void CodedOutputStream::Trim() {
  if (buffer_size_ > 0) {
    output_->BackUp(buffer_size_);
    total_bytes_ -= buffer_size_;
    buffer_size_ = 0;
    buffer_ = nullptr;
  }
}

bool CodedOutputStream::Refresh() {
  void* data;
  if (output_->Next(&data, &buffer_size_)) {
    buffer_ = static_cast<uint8_t*>(data);
    total_bytes_ += buffer_size_;
    return true;
  }
  buffer_ = nullptr;
  buffer_size_ = 0;
  had_error_ = true;
  return false;
}

// Splits the data over chunks: 10 bytes with room for 4 go out as 4 and then the other 6. If no
// chunk can be had it just returns, and had_error_ is the only sign.
void CodedOutputStream::WriteRaw(const void* data, int size) {
  const uint8_t* in = static_cast<const uint8_t*>(data);
  while (buffer_size_ < size) {
    if (buffer_size_ > 0) memcpy(buffer_, in, buffer_size_);
    in += buffer_size_;
    size -= buffer_size_;
    Advance(buffer_size_);
    if (!Refresh()) return;
  }
  if (size > 0) memcpy(buffer_, in, size);
  Advance(size);
}

void CodedOutputStream::WriteAliased(const void* data, int size) {
  if (size < buffer_size_) {
    WriteRaw(data, size);
    return;
  }
  // The unused tail goes back first so that output_ continues right after the bytes written so
  // far. No chunk is fetched, so the size is added to the total by hand.
  Trim();
  total_bytes_ += size;
  had_error_ |= !output_->WriteAliased(data, size);
}

// The reserved bytes count as written at once, so the caller must fill all of them; null means the
// current chunk is too small, and nothing is fetched.
uint8_t* CodedOutputStream::ReserveDirect(int size) {
  if (buffer_size_ < size) return nullptr;
  uint8_t* result = buffer_;
  Advance(size);
  return result;
}

void CodedOutputStream::WriteLittleEndian32(uint32_t value) {
  if (buffer_size_ >= 4) {
    Advance(static_cast<int>(WriteLittleEndian32ToArray(value, buffer_) - buffer_));
  } else {
    uint8_t bytes[4];
    WriteLittleEndian32ToArray(value, bytes);
    WriteRaw(bytes, 4);
  }
}

void CodedOutputStream::WriteLittleEndian64(uint64_t value) {
  if (buffer_size_ >= 8) {
    Advance(static_cast<int>(WriteLittleEndian64ToArray(value, buffer_) - buffer_));
  } else {
    uint8_t bytes[8];
    WriteLittleEndian64ToArray(value, bytes);
    WriteRaw(bytes, 8);
  }
}

void CodedOutputStream::WriteVarint32Slow(uint32_t value) {
  uint8_t bytes[5];
  const uint8_t* end = WriteVarint32ToArray(value, bytes);
  WriteRaw(bytes, static_cast<int>(end - bytes));
}

void CodedOutputStream::WriteVarint64(uint64_t value) {
  // Tests for the longest encoding, since the length is not known yet; 300 needs 2 bytes but goes
  // through the local array when fewer than 10 are free.
  if (buffer_size_ >= 10) {
    Advance(static_cast<int>(WriteVarint64ToArray(value, buffer_) - buffer_));
  } else {
    uint8_t bytes[10];
    const uint8_t* end = WriteVarint64ToArray(value, bytes);
    WriteRaw(bytes, static_cast<int>(end - bytes));
  }
}

}  // namespace io
}  // namespace serix
}  // namespace zentrik
