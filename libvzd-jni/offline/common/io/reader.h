// Reader: random access to a sequence of bytes. Writer: a sequential sink.
#ifndef VZD_OFFLINE_COMMON_IO_READER_H_
#define VZD_OFFLINE_COMMON_IO_READER_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "offline/common/status.h"
#include "ovra/strings/memblock.h"

namespace carmo_vzd_offline {
namespace common {

class Reader {
 public:
  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  virtual ~Reader() = default;

  // Copies exactly `length` bytes at `offset` into `buffer`.
  virtual Status Read(int64_t offset, int64_t length, void* buffer) = 0;
  // Exactly those bytes, or null.
  virtual std::unique_ptr<MemBlock> ReadBlock(int64_t offset, int64_t length) = 0;
  virtual int64_t Size() = 0;
};

class Writer {
 public:
  Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  virtual ~Writer() = default;

  virtual Status Write(const void* data, size_t size) = 0;
  virtual Status Close() = 0;
};

// The range check of every reader: 0 <= offset < size and
// length <= size - offset. An offset equal to the size is never valid.
inline bool IsValidReadRange(int64_t offset, int64_t length, int64_t size) {
  return offset >= 0 && offset < size && length >= 0 && length <= size - offset;
}

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_IO_READER_H_
