// WriterOutputStream: a zero-copy output stream whose bytes go to a Writer,
// a block of `block_size` bytes at a time. The writer is not owned and must
// outlive the stream. A failed write makes the stream fail from then on; the
// writer's owner learns why from the writer (for example by closing it).
#ifndef VZD_OFFLINE_COMMON_IO_WRITER_OUTPUT_STREAM_H_
#define VZD_OFFLINE_COMMON_IO_WRITER_OUTPUT_STREAM_H_

#include "offline/common/io/reader.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace carmo_vzd_offline {
namespace common {

class WriterOutputStream : public zentrik::serix::io::CopyingOutputStreamAdaptor {
 public:
  WriterOutputStream(Writer* writer, int block_size);
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_WRITER_OUTPUT_STREAM_H_
