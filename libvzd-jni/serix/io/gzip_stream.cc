/*
 * Turns compressed input into lent chunks of plain output, using one zlib state and one malloc'd
 * buffer. Next hands out what lies between output_position_ and zcontext_.next_out, and calls
 * Inflate to refill the buffer only when that range is empty. A null next_out marks the end of the
 * sub-stream. BackUp just moves output_position_ back, so it works only until the next refill.
 */
#include "serix/io/gzip_stream.h"

#include <cstdlib>
#include <cstring>

namespace zentrik {
namespace serix {
namespace io {

namespace {

constexpr int kDefaultBufferSize = 65536;
// The zlib version the initialisation calls name.
constexpr char kZlibHeaderVersion[] = "1.2.3";

// Adding 16 makes zlib accept only a gzip header and adding 32 makes it detect gzip or zlib, so
// the results are 31, 15 and 47.
int WindowBitsFor(GzipInputStream::Format format) {
  switch (format) {
    case GzipInputStream::GZIP:
      return 15 + 16;
    case GzipInputStream::ZLIB:
      return 15;
    case GzipInputStream::AUTO:
    default:
      return 15 + 32;
  }
}

// Z_BUF_ERROR only means that inflate could make no progress, so a later call may go on with more
// input.
bool IsUsable(int zerror) { return zerror == Z_OK || zerror == Z_STREAM_END || zerror == Z_BUF_ERROR; }

}  // namespace

GzipInputStream::GzipInputStream(ZeroCopyInputStream* sub_stream, Format format, int buffer_size)
    : format_(format),
      sub_stream_(sub_stream),
      zerror_(Z_OK),
      initialized_(false),
      in_member_(false) {
  memset(&zcontext_, 0, sizeof(zcontext_));
  output_buffer_length_ = buffer_size < 0 ? kDefaultBufferSize : buffer_size;
  output_buffer_ = malloc(output_buffer_length_);
  zcontext_.next_out = static_cast<Bytef*>(output_buffer_);
  zcontext_.avail_out = static_cast<uInt>(output_buffer_length_);
  output_position_ = output_buffer_;
  byte_count_ = 0;
}

GzipInputStream::~GzipInputStream() {
  if (initialized_) inflateEnd(&zcontext_);
  free(output_buffer_);
}

int GzipInputStream::Inflate(int flush) {
  // If zlib holds nothing and no input is left, inflate returns Z_BUF_ERROR, Next lends an empty
  // chunk, and the following call takes the branch that fetches input.
  if (zerror_ == Z_OK && zcontext_.avail_out == 0) {
    // The last step filled the buffer; zlib may hold more output.
  } else if (zcontext_.avail_in == 0) {
    const void* in;
    int in_size;
    const bool first = zcontext_.next_in == nullptr;
    if (!sub_stream_->Next(&in, &in_size)) {
      zcontext_.next_out = nullptr;
      zcontext_.avail_out = 0;
      // Input that ends inside a member is a truncated stream.
      return in_member_ ? Z_DATA_ERROR : Z_STREAM_END;
    }
    zcontext_.next_in = static_cast<Bytef*>(const_cast<void*>(in));
    zcontext_.avail_in = static_cast<uInt>(in_size);
    if (first) {
      const int error = inflateInit2_(&zcontext_, WindowBitsFor(format_), kZlibHeaderVersion,
                                      static_cast<int>(sizeof(z_stream)));
      if (error != Z_OK) return error;
      initialized_ = true;
    }
  }
  zcontext_.next_out = static_cast<Bytef*>(output_buffer_);
  zcontext_.avail_out = static_cast<uInt>(output_buffer_length_);
  output_position_ = output_buffer_;
  // A member counts as begun only once it has input; otherwise a refill right after a member's end
  // would make a clean end look truncated.
  if (zcontext_.avail_in > 0) in_member_ = true;
  const int result = inflate(&zcontext_, flush);
  if (result == Z_STREAM_END) in_member_ = false;
  return result;
}

void GzipInputStream::DoNextOutput(const void** data, int* size) {
  *data = output_position_;
  *size = static_cast<int>(reinterpret_cast<uintptr_t>(zcontext_.next_out) -
                           reinterpret_cast<uintptr_t>(output_position_));
  output_position_ = zcontext_.next_out;
}

bool GzipInputStream::Next(const void** data, int* size) {
  if (!IsUsable(zerror_) || zcontext_.next_out == nullptr) return false;
  if (zcontext_.next_out != output_position_) {
    DoNextOutput(data, size);
    return true;
  }
  if (zerror_ == Z_STREAM_END) {
    // Another gzip member or zlib stream may follow.
    byte_count_ += zcontext_.total_out;
    zerror_ = inflateEnd(&zcontext_);
    initialized_ = false;
    if (zerror_ != Z_OK) return false;
    zerror_ = inflateInit2_(&zcontext_, WindowBitsFor(format_), kZlibHeaderVersion,
                            static_cast<int>(sizeof(z_stream)));
    if (zerror_ != Z_OK) return false;
    initialized_ = true;
  }
  zerror_ = Inflate(Z_NO_FLUSH);
  // Z_STREAM_END with a non-null next_out is only a member's end, whose last bytes still have to
  // be lent.
  if (zerror_ == Z_STREAM_END && zcontext_.next_out == nullptr) return false;
  if (!IsUsable(zerror_)) return false;
  DoNextOutput(data, size);
  return true;
}

void GzipInputStream::BackUp(int count) {
  output_position_ = static_cast<char*>(output_position_) - count;
}

bool GzipInputStream::Skip(int count) {
  const void* data;
  int size = 0;
  bool ok = Next(&data, &size);
  while (ok && size < count) {
    count -= size;
    ok = Next(&data, &size);
  }
  if (size > count) BackUp(size - count);
  return ok;
}

int64_t GzipInputStream::ByteCount() const {
  int64_t count = byte_count_ + static_cast<int64_t>(zcontext_.total_out);
  if (zcontext_.next_out != nullptr && output_position_ != nullptr) {
    // Bytes inflated but not yet lent, or given back, are not counted.
    count -= reinterpret_cast<uintptr_t>(zcontext_.next_out) -
             reinterpret_cast<uintptr_t>(output_position_);
  }
  return count;
}

}  // namespace io
}  // namespace serix
}  // namespace zentrik
