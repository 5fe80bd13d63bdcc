/*
 * Gathers small writes into blocks of capacity_ bytes for the inner writer. With a capacity of 10
 * and 4 bytes held, a write of 25 adds 6, flushes 10 and sends the other 19 on in one write. Once
 * an inner write has failed, failed_ makes later writes fail too, so no data follows a gap.
 */
#include "offline/common/io/buffered_writer.h"

#include <algorithm>
#include <utility>

namespace carmo_vzd_offline {
namespace common {

BufferedWriter::BufferedWriter(std::unique_ptr<Writer> inner, size_t capacity)
    : inner_(std::move(inner)), capacity_(std::max<size_t>(capacity, 1)) {
  buffer_.reserve(capacity_);
}

BufferedWriter::~BufferedWriter() {
  if (!closed_) {
    Status dropped = Close();
    (void)dropped;
  }
}

Status BufferedWriter::Flush() {
  if (buffer_.empty()) return Status();
  Status written = inner_->Write(buffer_.data(), buffer_.size());
  // Emptied even on failure, so the same bytes are not sent twice.
  buffer_.clear();
  if (!written.ok()) failed_ = true;
  return written;
}

Status BufferedWriter::Write(const void* data, size_t size) {
  if (closed_ || failed_) return Status(kUnknown, 0);
  if (data == nullptr && size > 0) return Status(kUnknown, 0);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // What fills no buffer goes straight through once the buffer is empty.
    if (buffer_.empty() && size >= capacity_) {
      Status written = inner_->Write(bytes, size);
      if (!written.ok()) failed_ = true;
      return written;
    }
    const size_t take = std::min(size, capacity_ - buffer_.size());
    buffer_.append(bytes, take);
    bytes += take;
    size -= take;
    if (buffer_.size() == capacity_) VZD_RETURN_IF_ERROR(Flush());
  }
  return Status();
}

Status BufferedWriter::Close() {
  if (closed_) return Status();
  closed_ = true;
  // After an earlier failure nothing more is flushed, but the inner writer is still closed, and
  // the earlier failure decides the result.
  Status flushed = failed_ ? Status(kUnknown, 0) : Flush();
  Status inner_closed = inner_->Close();
  return flushed.ok() ? std::move(inner_closed) : std::move(flushed);
}

}  // namespace common
}  // namespace carmo_vzd_offline
