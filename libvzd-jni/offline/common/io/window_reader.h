// WindowReader: a Reader over [offset, offset + length) of another reader.
#ifndef VZD_OFFLINE_COMMON_IO_WINDOW_READER_H_
#define VZD_OFFLINE_COMMON_IO_WINDOW_READER_H_

#include <memory>

#include "offline/common/io/reader.h"

namespace carmo_vzd_offline {
namespace common {

class WindowReader : public Reader {
 public:
  // The window is not compared with the inner reader's size. If it reaches past the end, Size
  // still reports `length`, and reads beyond the inner data are left to the inner reader to
  // refuse.
  WindowReader(std::unique_ptr<Reader> inner, int64_t offset, int64_t length)
      : inner_(std::move(inner)), offset_(offset), length_(length) {}

  Status Read(int64_t offset, int64_t length, void* buffer) override;
  std::unique_ptr<MemBlock> ReadBlock(int64_t offset, int64_t length) override;
  int64_t Size() override { return length_; }

 private:
  std::unique_ptr<Reader> inner_;
  // Added to each offset after the check.
  int64_t offset_;
  int64_t length_;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_WINDOW_READER_H_
