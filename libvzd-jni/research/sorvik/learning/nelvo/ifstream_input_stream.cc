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
  return static_cast<int>(stream_.gcount());
}

}  // namespace nelvo
}  // namespace sorvik
