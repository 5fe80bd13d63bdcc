// Zero-copy streams over arrays and strings, and adaptors over copying
// readers and writers.
#ifndef SERIX_IO_ZERO_COPY_STREAM_IMPL_LITE_H_
#define SERIX_IO_ZERO_COPY_STREAM_IMPL_LITE_H_

#include <memory>
#include <string>

#include "serix/io/zero_copy_stream.h"
#include "serix/stubs/common.h"

namespace zentrik {
namespace serix {
namespace io {

class ArrayInputStream : public ZeroCopyInputStream {
 public:
  // A block size of 0 or less lends the whole array at once.
  ArrayInputStream(const void* data, int size, int block_size = -1);
  bool Next(const void** data, int* size) override;
  void BackUp(int count) override;
  bool Skip(int count) override;
  int64_t ByteCount() const override;

 private:
  const uint8_t* data_;
  int size_;
  int block_size_;
  int position_;
  int last_returned_size_;
};

class ArrayOutputStream : public ZeroCopyOutputStream {
 public:
  ArrayOutputStream(void* data, int size, int block_size = -1);
  bool Next(void** data, int* size) override;
  void BackUp(int count) override;
  int64_t ByteCount() const override;

 private:
  uint8_t* data_;
  int size_;
  int block_size_;
  int position_;
  int last_returned_size_;
};

// Appends to a string, lending the string's own storage.
class StringOutputStream : public ZeroCopyOutputStream {
 public:
  explicit StringOutputStream(std::string* target);
  bool Next(void** data, int* size) override;
  void BackUp(int count) override;
  int64_t ByteCount() const override;

 protected:
  void SetString(std::string* target) { target_ = target; }

 private:
  std::string* target_;
};

// A string stream whose string is obtained from the callback on first write.
class LazyStringOutputStream : public StringOutputStream {
 public:
  // Takes ownership of the callback, which must not be null.
  explicit LazyStringOutputStream(ResultCallback<std::string*>* callback);
  ~LazyStringOutputStream() override;
  bool Next(void** data, int* size) override;
  int64_t ByteCount() const override;

 private:
  std::unique_ptr<ResultCallback<std::string*>> callback_;
  bool string_is_set_;
};

class CopyingInputStream {
 public:
  virtual ~CopyingInputStream() = default;
  // Bytes read; 0 at the end; negative on error.
  virtual int Read(void* buffer, int size) = 0;
  virtual int Skip(int count);
};

class CopyingOutputStream {
 public:
  virtual ~CopyingOutputStream() = default;
  virtual bool Write(const void* buffer, int size) = 0;
};

class CopyingInputStreamAdaptor : public ZeroCopyInputStream {
 public:
  explicit CopyingInputStreamAdaptor(CopyingInputStream* copying_stream, int block_size = -1);
  ~CopyingInputStreamAdaptor() override;
  void SetOwnsSource(bool owns) { owns_copying_stream_ = owns; }
  bool Next(const void** data, int* size) override;
  void BackUp(int count) override;
  bool Skip(int count) override;
  int64_t ByteCount() const override;

 private:
  CopyingInputStream* copying_stream_;
  bool owns_copying_stream_;
  bool failed_;
  int64_t position_;
  std::unique_ptr<uint8_t[]> buffer_;
  int buffer_size_;
  int buffer_used_;
  int backup_bytes_;
};

class CopyingOutputStreamAdaptor : public ZeroCopyOutputStream {
 public:
  explicit CopyingOutputStreamAdaptor(CopyingOutputStream* copying_stream, int block_size = -1);
  ~CopyingOutputStreamAdaptor() override;
  void SetOwnsSource(bool owns) { owns_copying_stream_ = owns; }
  bool Flush();
  bool Next(void** data, int* size) override;
  void BackUp(int count) override;
  int64_t ByteCount() const override;

 private:
  bool WriteBuffer();

  CopyingOutputStream* copying_stream_;
  bool owns_copying_stream_;
  bool failed_;
  int64_t position_;
  std::unique_ptr<uint8_t[]> buffer_;
  int buffer_size_;
  int buffer_used_;
};

}  // namespace io
}  // namespace serix
}  // namespace zentrik

#endif  // SERIX_IO_ZERO_COPY_STREAM_IMPL_LITE_H_
