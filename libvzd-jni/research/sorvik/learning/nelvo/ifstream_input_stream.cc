#include "research/sorvik/learning/nelvo/ifstream_input_stream.h"

namespace sorvik {
namespace nelvo {

IfstreamInputStream::IfstreamInputStream(const std::string& path)
    : stream_(path, std::ios::in | std::ios::binary) {}

IfstreamInputStream::~IfstreamInputStream() {
  if (stream_.is_open()) stream_.close();
}

int IfstreamInputStream::Read(void* buffer, int size) {
  if (stream_.fail()) return -1;
  if (size <= 0) return 0;
  stream_.read(static_cast<char*>(buffer), size);
  // A failed read (a directory, an I/O error) is no end of file: it must not
  // hand its partial bytes on as if the file ended there.
  if (stream_.bad()) return -1;
  return static_cast<int>(stream_.gcount());
}

}  // namespace nelvo
}  // namespace sorvik
