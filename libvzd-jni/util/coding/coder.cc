/*
 * Appends varints to a buffer that grows by reallocation; underlying_ decides both whether growth
 * is allowed and whether the destructor frees anything.
 */
#include "util/coding/coder.h"

#include <algorithm>

#include "base/logging.h"
#include "util/coding/varint.h"

namespace {
char empty_buffer[1];
constexpr char kSource[] = "util/coding/coder";
}  // namespace

ByteEncoder::ByteEncoder()
    : pos_(nullptr), limit_(nullptr), underlying_(empty_buffer), start_(nullptr) {}

ByteEncoder::ByteEncoder(char* buffer, size_t size)
    : pos_(buffer), limit_(buffer + size), underlying_(nullptr), start_(buffer) {}

ByteEncoder::~ByteEncoder() {
  if (underlying_ != empty_buffer && underlying_ != nullptr) delete[] underlying_;
}

void ByteEncoder::Grow(size_t N) {
  CHECK_AT(kSource, 36, ensure_allowed());
  const size_t used = length();
  // Doubling keeps repeated appends cheap, and used + N covers a large request: 10 used with N = 3
  // gives 20, an empty encoder with N = 10 gives 10.
  const size_t new_size = std::max(2 * used, used + N);
  char* fresh = new char[new_size];
  if (used > 0) memcpy(fresh, start_, used);
  if (underlying_ != empty_buffer) delete[] underlying_;
  underlying_ = fresh;
  start_ = fresh;
  pos_ = fresh + used;
  limit_ = fresh + new_size;
  CHECK_GE_AT(kSource, 54, avail(), N);
}

void ByteEncoder::PutVarint32(uint32_t v) {
  // The encoder writes unbounded, so the worst-case length is reserved even for a one-byte value.
  Ensure(kMaxVarint32Bytes);
  pos_ = EncodeVarint32ToArray(pos_, v);
}

void ByteEncoder::PutVarint64(uint64_t v) {
  Ensure(kMaxVarint64Bytes);
  pos_ = EncodeVarint64ToArray(pos_, v);
}
