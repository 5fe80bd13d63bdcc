// A Writer that encrypts everything written through it, one chunk at a time.
#ifndef VZD_OFFLINE_COMMON_ENCRYPTION_ENCRYPTED_WRITER_H_
#define VZD_OFFLINE_COMMON_ENCRYPTION_ENCRYPTED_WRITER_H_

#include <memory>

#include "offline/common/encryption/key_record.h"
#include "offline/common/io/reader.h"

namespace carmo_vzd_offline {
namespace common {

// With a GCM encryptor every flushed chunk becomes one stored chunk; with a
// CTR encryptor the output is the plain CTR layout, in 4096-byte pieces.
class EncryptedWriter : public Writer {
 public:
  static constexpr int kDefaultChunkSize = 4096;

  EncryptedWriter(std::unique_ptr<Encryptor> encryptor, std::unique_ptr<Writer> writer);
  // A writer that was not closed is closed; the status is dropped.
  ~EncryptedWriter() override;

  Status Write(const void* data, size_t size) override;
  Status Close() override;

 private:
  Status Flush();

  std::unique_ptr<Encryptor> encryptor_;
  int tag_size_;
  std::unique_ptr<Writer> inner_;
  std::unique_ptr<uint8_t[]> buffer_;
  int32_t buffered_ = 0;
  int32_t chunk_size_;
  bool closed_ = false;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_ENCRYPTION_ENCRYPTED_WRITER_H_
