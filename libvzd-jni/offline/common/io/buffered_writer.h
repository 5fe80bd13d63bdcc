// A Writer that gathers small writes into larger ones to the writer below,
// so that a stream of chunk-sized writes costs few system calls.
#ifndef VZD_OFFLINE_COMMON_IO_BUFFERED_WRITER_H_
#define VZD_OFFLINE_COMMON_IO_BUFFERED_WRITER_H_

#include <stddef.h>

#include <memory>
#include <string>

#include "offline/common/io/reader.h"

namespace carmo_vzd_offline {
namespace common {

class BufferedWriter : public Writer {
 public:
  // Passes bytes on once `capacity` (at least 1) are gathered.
  BufferedWriter(std::unique_ptr<Writer> inner, size_t capacity);
  // An open writer is closed; the status is dropped.
  ~BufferedWriter() override;

  // After a failed write every later one fails too.
  Status Write(const void* data, size_t size) override;
  // Passes on what is gathered and closes the inner writer, which is closed
  // even when that fails.
  Status Close() override;

 private:
  Status Flush();

  std::unique_ptr<Writer> inner_;
  std::string buffer_;
  size_t capacity_;
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_BUFFERED_WRITER_H_
