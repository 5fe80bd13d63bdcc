// The decoded payload of a downloaded resource file. The file is a varint
// header length, a serialized ResourceResponseHeader and the payload. Every
// byte is checked against its chunk digest; the payload is then decrypted
// (AES-128-CTR under the caller's key and the header's nonce), decompressed
// (xz or gzip) and, when the header names a delta base, rebuilt from the
// base the consumer supplies with SetDeltaBase.
//
// Consumers ask status() and header() first, then read; a false Next with an
// OK status is the clean end, and only then is the payload known valid.
#ifndef VZD_OFFLINE_COMMON_RESOURCE_RESOURCE_INPUT_STREAM_H_
#define VZD_OFFLINE_COMMON_RESOURCE_RESOURCE_INPUT_STREAM_H_

#include <lzma.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/common/compression/compression.h"
#include "offline/common/delta/delta_decoder.h"
#include "offline/common/encryption/encrypted_input_stream.h"
#include "offline/common/io/syscalls.h"
#include "offline/common/proto/offline_api_protos.sx.h"
#include "offline/common/status.h"
#include "serix/io/gzip_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace carmo_vzd_offline {
namespace common {

// Forwards to another stream, counting bytes from its construction.
class OffsetInputStream : public zentrik::serix::io::ZeroCopyInputStream {
 public:
  explicit OffsetInputStream(zentrik::serix::io::ZeroCopyInputStream* inner)
      : inner_(inner), start_(inner->ByteCount()) {}
  bool Next(const void** data, int* size) override { return inner_->Next(data, size); }
  void BackUp(int count) override { inner_->BackUp(count); }
  bool Skip(int count) override { return inner_->Skip(count); }
  int64_t ByteCount() const override { return inner_->ByteCount() - start_; }

 private:
  zentrik::serix::io::ZeroCopyInputStream* inner_;
  int64_t start_;
};

namespace internal {
class FileInputStream : public zentrik::serix::io::CopyingInputStream {
 public:
  FileInputStream(const std::string& path, Syscalls* sys, int* error);
  ~FileInputStream() override;
  int Read(void* buffer, int size) override;
  int Skip(int count) override;

 private:
  Syscalls* sys_;
  int fd_ = -1;
  int64_t position_ = 0;
  int* error_;
};
struct FileInputStreamHolder {
  FileInputStreamHolder(const std::string& path, Syscalls* sys)
      : error(0), file(path, sys, &error) {}
  int error;
  FileInputStream file;
};
}  // namespace internal

// A file read in blocks. error() is 0 after a successful open, else the
// errno of the failed open or of a later failed read, length query or close.
class PosixInputStream : private internal::FileInputStreamHolder,
                         public zentrik::serix::io::CopyingInputStreamAdaptor {
 public:
  PosixInputStream(const std::string& path, int block_size, Syscalls& sys)
      : internal::FileInputStreamHolder(path, &sys),
        zentrik::serix::io::CopyingInputStreamAdaptor(&file, block_size) {}
  int error() const { return FileInputStreamHolder::error; }
};

// An xz container stream, concatenated streams decoded as one.
class LzmaInputStream : public zentrik::serix::io::ZeroCopyInputStream {
 public:
  struct Options {
    int buffer_size = 65536;
    uint64_t memory_limit = UINT64_MAX;
  };
  LzmaInputStream(const Options& options, zentrik::serix::io::ZeroCopyInputStream* input);
  ~LzmaInputStream() override;
  bool Next(const void** data, int* size) override;
  void BackUp(int count) override;
  bool Skip(int count) override;
  int64_t ByteCount() const override;
  lzma_ret result() const { return result_; }

 private:
  zentrik::serix::io::ZeroCopyInputStream* input_;
  lzma_stream stream_ = LZMA_STREAM_INIT;
  lzma_ret result_;
  lzma_action action_ = LZMA_RUN;
  int buffer_size_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint8_t* handed_out_;
  int last_size_ = 0;
  bool buffer_was_full_ = false;
};

// An owned list of streams, each usually reading the previous one.
class StreamChain {
 public:
  StreamChain() = default;
  ~StreamChain();
  void Add(std::unique_ptr<zentrik::serix::io::ZeroCopyInputStream> stream) {
    streams_.push_back(std::move(stream));
  }
  zentrik::serix::io::ZeroCopyInputStream* Top() const {
    return streams_.empty() ? nullptr : streams_.back().get();
  }

 private:
  std::vector<std::unique_ptr<zentrik::serix::io::ZeroCopyInputStream>> streams_;
};

class ResourceInputStream : public zentrik::serix::io::ZeroCopyInputStream {
 public:
  // The largest chunk of verification info accepted from a file.
  static constexpr int32_t kMaxChunkSize = 64 << 20;
  // Bounds on what a downloaded file may make the decoders do: the xz
  // decoder's memory, and the delta's output (its window buffers are bounded
  // by the delta decoder itself).
  static constexpr uint64_t kXzMemoryLimit = common::kXzMemoryLimit;
  static constexpr int64_t kMaxDeltaOutput = int64_t{16} << 30;

  ResourceInputStream(const std::string& path, const std::string& key,
                      const std::string& verification);
  ResourceInputStream(std::unique_ptr<zentrik::serix::io::ZeroCopyInputStream> source,
                      const std::string& key, const std::string& verification);
  ~ResourceInputStream() override;

  bool Next(const void** data, int* size) override;
  void BackUp(int count) override;
  bool Skip(int count) override;
  int64_t ByteCount() const override;

  virtual Status status() const;
  virtual const ResourceResponseHeader& header() const { return header_; }
  virtual bool SetDeltaBase(std::unique_ptr<StreamChain> chain);

 private:
  Status SetUp(const std::string& key, const std::string& verification);
  Status SetUpLayers(const std::string& key, const std::string& verification);
  // The error of the first failed layer, OK when none failed. `at_end` adds
  // the checks that only hold once the payload has been read to its end.
  Status CheckLayers(bool at_end);
  void Fail(Status status);

  Status status_;
  bool awaiting_delta_base_ = false;
  ResourceResponseHeader header_;
  std::unique_ptr<zentrik::serix::io::ZeroCopyInputStream> owned_source_;
  std::unique_ptr<StreamChain> delta_base_;
  zentrik::serix::io::ZeroCopyInputStream* source_ = nullptr;
  std::unique_ptr<EncryptedInputStream> verification_;
  std::unique_ptr<zentrik::serix::io::ZeroCopyInputStream> decryption_;
  std::unique_ptr<zentrik::serix::io::ZeroCopyInputStream> decompression_;
  std::unique_ptr<zentrik::serix::io::ZeroCopyInputStream> output_;
  // The layers as built, so that their checks never go by a header field
  // that the payload header part could have changed; null when absent.
  EncryptedInputStream* decryptor_ = nullptr;
  LzmaInputStream* lzma_ = nullptr;
  zentrik::serix::io::GzipInputStream* gzip_ = nullptr;
  DeltaDecoder* delta_ = nullptr;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_RESOURCE_RESOURCE_INPUT_STREAM_H_
