// Zero-copy stream interfaces: the stream lends its own buffers.
#ifndef SERIX_IO_ZERO_COPY_STREAM_H_
#define SERIX_IO_ZERO_COPY_STREAM_H_

#include <cstdint>

namespace zentrik {
namespace serix {
namespace io {

class ZeroCopyInputStream {
 public:
  virtual ~ZeroCopyInputStream() = default;
  // Lends the next chunk; false at the end or on error. A chunk may be empty.
  virtual bool Next(const void** data, int* size) = 0;
  // Gives back the last `count` bytes of the last chunk.
  virtual void BackUp(int count) = 0;
  virtual bool Skip(int count) = 0;
  virtual int64_t ByteCount() const = 0;
};

class ZeroCopyOutputStream {
 public:
  virtual ~ZeroCopyOutputStream() = default;
  // Lends the next writable buffer; all of it counts as written unless
  // given back with BackUp.
  virtual bool Next(void** data, int* size) = 0;
  virtual void BackUp(int count) = 0;
  virtual int64_t ByteCount() const = 0;
  // Writes bytes the stream may keep referring to. Unsupported by default.
  virtual bool WriteAliased(const void* data, int size);
  virtual bool SupportsAliasing() const { return false; }
};

}  // namespace io
}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_IO_ZERO_COPY_STREAM_H_
