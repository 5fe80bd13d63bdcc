/*
 * Hands out chunks from one reused buffer. Next returns a backed-up tail first and calls HasMore
 * and Fill only when there is none, so a pointer it gave out must not be used after a later fill.
 * Skip is built on Next and BackUp, and both Next and Skip stop once failed_ is set.
 */
#include "offline/search/index/buffered_input_stream.h"

#include <limits>
#include <utility>

namespace carmo_vzd_offline {
namespace search {

bool BufferedInputStream::Next(const void** data, int* size) {
  if (failed_) return false;
  if (backed_up_ > 0) {
    *data = buffer_.data() + buffer_.size() - backed_up_;
    *size = backed_up_;
    // The tail was counted when its chunk was filled, so clearing this alone brings ByteCount back
    // up.
    backed_up_ = 0;
    return true;
  }
  if (!HasMore()) return false;
  buffer_.clear();
  common::Status status = Fill(&buffer_);
  // A chunk must be countable in the stream's 32-bit sizes.
  if (status.ok() && buffer_.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    status = common::Status(common::kUnknown, 0);
  }
  if (!status.ok()) {
    failed_ = true;
    fill_status_ = std::move(status);
    buffer_.clear();
    return false;
  }
  *data = buffer_.data();
  *size = static_cast<int>(buffer_.size());
  byte_count_ += static_cast<int64_t>(buffer_.size());
  return true;
}

void BufferedInputStream::BackUp(int count) {
  if (count < 0 || backed_up_ > 0 || static_cast<size_t>(count) > buffer_.size()) {
    failed_ = true;
    return;
  }
  backed_up_ = count;
}

bool BufferedInputStream::Skip(int count) {
  if (failed_ || count < 0) return false;
  while (count > 0) {
    const void* data;
    int size;
    if (!Next(&data, &size)) return false;
    if (size > count) {
      // Skipping 5 over three-byte chunks leaves 2 to take from the second, so 1 byte goes back.
      BackUp(size - count);
      return !failed_;
    }
    count -= size;
  }
  return true;
}

}  // namespace search
}  // namespace carmo_vzd_offline
