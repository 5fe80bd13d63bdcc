// A Reader over a memory block, and a Writer into a string.
#ifndef VZD_OFFLINE_COMMON_IO_STRING_READER_H_
#define VZD_OFFLINE_COMMON_IO_STRING_READER_H_

#include <memory>
#include <string>

#include "offline/common/io/reader.h"

namespace carmo_vzd_offline {
namespace common {

class StringReader : public Reader {
 public:
  explicit StringReader(std::unique_ptr<MemBlock> block) : block_(std::move(block)) {}

  Status Read(int64_t offset, int64_t length, void* buffer) override;
  // A view into the reader's own bytes, valid while the reader lives.
  std::unique_ptr<MemBlock> ReadBlock(int64_t offset, int64_t length) override;
  int64_t Size() override { return static_cast<int64_t>(block_->length()); }

 private:
  std::unique_ptr<MemBlock> block_;
};

class StringWriter : public Writer {
 public:
  Status Write(const void* data, size_t size) override;
  Status Close() override { return Status(); }

  const std::string& contents() const { return contents_; }
  std::string TakeContents() { return std::move(contents_); }

 private:
  std::string contents_;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_STRING_READER_H_
