// A copying input stream over a file, through which model files are fed to
// the message parser (wrapped in a CopyingInputStreamAdaptor).
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_IFSTREAM_INPUT_STREAM_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_IFSTREAM_INPUT_STREAM_H_

#include <fstream>
#include <string>

#include "serix/io/zero_copy_stream_impl_lite.h"

namespace sorvik {
namespace nelvo {

class IfstreamInputStream : public ::zentrik::serix::io::CopyingInputStream {
 public:
  // Opens `path` in binary mode; a failed open makes every Read return -1.
  explicit IfstreamInputStream(const std::string& path);
  ~IfstreamInputStream() override;

  // Up to `size` bytes; -1 once the stream has failed (a failed open, a
  // failed read, or a previous read that reached the end of the file).
  int Read(void* buffer, int size) override;

  // Whether the file could be opened: a failed open reads like an empty file.
  bool is_open() const { return stream_.is_open(); }
  // Whether a read failed other than by reaching the end of the file; the
  // adaptor over this stream reports both as the end of input.
  bool read_failed() const { return stream_.bad(); }

 private:
  std::ifstream stream_;
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_IFSTREAM_INPUT_STREAM_H_
