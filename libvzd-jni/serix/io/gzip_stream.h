// A zero-copy input stream that inflates gzip or zlib data from another
// stream. Members that follow each other decompress as one output.
#ifndef SERIX_IO_GZIP_STREAM_H_
#define SERIX_IO_GZIP_STREAM_H_

#include <zlib.h>

#include "serix/io/zero_copy_stream.h"

namespace zentrik {
namespace serix {
namespace io {

class GzipInputStream : public ZeroCopyInputStream {
 public:
  enum Format {
    AUTO = 0,  // gzip or zlib, detected from the header
    GZIP = 1,
    ZLIB = 2,
  };

  // `sub_stream` is not owned. A buffer size of -1 means 65536 bytes.
  explicit GzipInputStream(ZeroCopyInputStream* sub_stream, Format format = AUTO,
                           int buffer_size = -1);
  ~GzipInputStream() override;
  GzipInputStream(const GzipInputStream&) = delete;
  GzipInputStream& operator=(const GzipInputStream&) = delete;

  int ZlibErrorCode() const { return zerror_; }
  // The message zlib left in the stream state, or null.
  const char* ZlibErrorMessage() const { return zcontext_.msg; }

  bool Next(const void** data, int* size) override;
  void BackUp(int count) override;
  bool Skip(int count) override;
  int64_t ByteCount() const override;

 private:
  int Inflate(int flush);
  void DoNextOutput(const void** data, int* size);

  Format format_;
  ZeroCopyInputStream* sub_stream_;
  z_stream zcontext_;
  int zerror_;
  bool initialized_;
  // Input has been given to the current member and it has not ended yet.
  bool in_member_;
  void* output_buffer_;
  void* output_position_;
  size_t output_buffer_length_;
  int64_t byte_count_;
};

}  // namespace io
}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_IO_GZIP_STREAM_H_
