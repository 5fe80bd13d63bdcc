// ByteEncoder: a growable output buffer for encoders.
#ifndef VZD_UTIL_CODING_CODER_H_
#define VZD_UTIL_CODING_CODER_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ovra/strings/stringpiece.h"

class ByteEncoder {
 public:
  // Empty; growth is allowed.
  ByteEncoder();
  // Writes into the caller's buffer, which it may not grow past.
  ByteEncoder(char* buffer, size_t size);
  ByteEncoder(const ByteEncoder&) = delete;
  ByteEncoder& operator=(const ByteEncoder&) = delete;
  ~ByteEncoder();

  size_t avail() const { return static_cast<size_t>(limit_ - pos_); }
  size_t length() const { return static_cast<size_t>(pos_ - start_); }
  bool ensure_allowed() const { return underlying_ != nullptr; }
  const char* base() const { return start_; }
  StringPiece contents() const { return StringPiece(start_, length()); }

  // Makes room for at least n more bytes; fatal when growth is not allowed.
  void Ensure(size_t n) {
    if (avail() < n) Grow(n);
  }
  void Grow(size_t n);

  void put8(uint8_t v) {
    Ensure(1);
    *pos_++ = static_cast<char>(v);
  }
  void PutBytes(const void* bytes, size_t n) {
    Ensure(n);
    if (n > 0) memcpy(pos_, bytes, n);
    pos_ += n;
  }
  void PutVarint32(uint32_t v);
  void PutVarint64(uint64_t v);
  void Reset() { pos_ = start_; }

 private:
  char* pos_;
  char* limit_;
  char* underlying_;  // the static empty buffer, an owned heap buffer, or null
  char* start_;
};

#endif  // VZD_UTIL_CODING_CODER_H_
