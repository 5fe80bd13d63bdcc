// BufferedInputStream: a zero-copy input stream over a producer of byte
// chunks, so that generated data can be consumed wherever a resource input
// stream is expected. A subclass tells whether more will come and fills a
// buffer with the next chunk; the base hands the buffer out, lets the
// caller back up into the last chunk once and skip, and counts bytes.
#ifndef VZD_OFFLINE_SEARCH_INDEX_BUFFERED_INPUT_STREAM_H_
#define VZD_OFFLINE_SEARCH_INDEX_BUFFERED_INPUT_STREAM_H_

#include <stdint.h>

#include <string>

#include "offline/common/status.h"
#include "serix/io/zero_copy_stream.h"

namespace carmo_vzd_offline {
namespace search {

class BufferedInputStream : public zentrik::serix::io::ZeroCopyInputStream {
 public:
  // A failed fill or a misused BackUp makes the stream fail for good: every
  // later Next and Skip is false.
  bool Next(const void** data, int* size) override;
  // Only one back-up per chunk, of at most its size.
  void BackUp(int count) override;
  // Reads whole chunks and gives back the surplus of the last. A skip that
  // ends exactly at the end of the stream, and a skip of 0, read nothing
  // more and succeed.
  bool Skip(int count) override;
  // Bytes handed out less those backed up.
  int64_t ByteCount() const override { return byte_count_ - backed_up_; }

  bool failed() const { return failed_; }
  // The error of the fill that failed the stream (OK otherwise, and after a
  // misused BackUp).
  const common::Status& fill_status() const { return fill_status_; }

 protected:
  BufferedInputStream() = default;
  // Whether Fill will be asked again.
  virtual bool HasMore() = 0;
  // Fills the cleared buffer with the next chunk (possibly empty).
  virtual common::Status Fill(std::string* buffer) = 0;

 private:
  bool failed_ = false;
  std::string buffer_;
  int64_t byte_count_ = 0;
  int32_t backed_up_ = 0;
  common::Status fill_status_;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_BUFFERED_INPUT_STREAM_H_
