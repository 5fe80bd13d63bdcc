/*
 * Lets a serix output stream write into a Writer: the adaptor passes its bytes to a small copying
 * stream, which reduces the Writer's status to true or false.
 */
#include "offline/common/io/writer_output_stream.h"

namespace carmo_vzd_offline {
namespace common {

namespace {

class WriterCopyingStream : public zentrik::serix::io::CopyingOutputStream {
 public:
  explicit WriterCopyingStream(Writer* writer) : writer_(writer) {}
  bool Write(const void* buffer, int size) override {
    return writer_->Write(buffer, static_cast<size_t>(size)).ok();
  }

 private:
  // Not owned; it must outlive the stream.
  Writer* writer_;
};

}  // namespace

WriterOutputStream::WriterOutputStream(Writer* writer, int block_size)
    : CopyingOutputStreamAdaptor(new WriterCopyingStream(writer), block_size) {
  SetOwnsSource(true);
}

}  // namespace common
}  // namespace carmo_vzd_offline
