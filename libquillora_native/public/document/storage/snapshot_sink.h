// Where a snapshot's bytes go when their size is known before they are
// written: the exact size once, then every byte in order, in pieces of at
// most kSnapshotPiece bytes, so that a writer into another's buffer (a Java
// array) never holds a copy of the whole.
#ifndef PUBLIC_DOCUMENT_STORAGE_SNAPSHOT_SINK_H_
#define PUBLIC_DOCUMENT_STORAGE_SNAPSHOT_SINK_H_

#include <cstddef>
#include <string>

#include "serix/io/zero_copy_stream_impl_lite.h"

namespace quillora {

constexpr int kSnapshotPiece = 64 << 10;

class SnapshotSink {
 public:
  virtual ~SnapshotSink();
  // The size of all that follows; false refuses it, and nothing follows.
  virtual bool Begin(size_t size) = 0;
  // The next `size` bytes.
  virtual void Append(const void* data, size_t size) = 0;
};

// Into a string, after what it holds.
class StringSnapshotSink : public SnapshotSink {
 public:
  explicit StringSnapshotSink(std::string* out) : out_(out) {}
  bool Begin(size_t size) override;
  void Append(const void* data, size_t size) override;

 private:
  std::string* out_;
};

// A stream that hands the sink what is written to it in pieces; the last
// piece goes when the stream does.
class SnapshotSinkStream : public zentrik::serix::io::ZeroCopyOutputStream {
 public:
  explicit SnapshotSinkStream(SnapshotSink* sink);
  bool Next(void** data, int* size) override { return pieces_.Next(data, size); }
  void BackUp(int count) override { pieces_.BackUp(count); }
  int64_t ByteCount() const override { return pieces_.ByteCount(); }

 private:
  class Forward : public zentrik::serix::io::CopyingOutputStream {
   public:
    explicit Forward(SnapshotSink* sink) : sink_(sink) {}
    bool Write(const void* buffer, int size) override;

   private:
    SnapshotSink* sink_;
  };
  Forward forward_;
  zentrik::serix::io::CopyingOutputStreamAdaptor pieces_;
};

}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_STORAGE_SNAPSHOT_SINK_H_
