// Chunked AES-128-GCM: chunk i is sealed under record nonce || big-endian i
// and stored as its ciphertext followed by a 16-byte tag.
#ifndef VZD_OFFLINE_COMMON_ENCRYPTION_AES_GCM_H_
#define VZD_OFFLINE_COMMON_ENCRYPTION_AES_GCM_H_

#include <cstdint>
#include <memory>
#include <string>

#include "crypto/cipher/aead.h"
#include "offline/common/encryption/key_record.h"

namespace carmo_vzd_offline {
namespace common {

// An AEAD context set up with the derived key; cleaned up on destruction.
class GcmContext {
 public:
  GcmContext() = default;
  ~GcmContext();
  GcmContext(const GcmContext&) = delete;
  GcmContext& operator=(const GcmContext&) = delete;
  Status Init(const std::string& key, const std::string& nonce);
  const velcrypt::AeadContext* get() const { return &context_; }

 private:
  velcrypt::AeadContext context_ = {nullptr, nullptr};
  bool initialised_ = false;
};

class AesGcmDecryptor : public Decryptor {
 public:
  AesGcmDecryptor(int32_t chunk_size, const std::string& record_nonce);
  Status Decrypt(int64_t offset, int64_t plaintext_length, int64_t ciphertext_length,
                 const uint8_t* in, uint8_t* out) override;
  int TagSize() const override { return kGcmTagBytes; }
  bool IsChunked() const override { return true; }
  int32_t ChunkSize() const override { return chunk_size_; }
  GcmContext* context() { return &context_; }

 private:
  GcmContext context_;
  int32_t chunk_size_;
  uint8_t nonce_[12] = {};
};

class AesGcmEncryptor : public Encryptor {
 public:
  explicit AesGcmEncryptor(KeyRecord record);
  // One chunk per call; a chunk shorter than the chunk size is the last.
  StatusOr<int32_t> Encrypt(int64_t length, const uint8_t* in, int64_t capacity,
                            uint8_t* out) override;
  const KeyRecord& KeyInfo() const override { return record_; }
  int TagSize() const override { return kGcmTagBytes; }
  bool IsChunked() const override { return true; }
  bool finished() const { return finished_; }
  GcmContext* context() { return &context_; }

 private:
  bool finished_ = false;
  KeyRecord record_;
  GcmContext context_;
  uint8_t nonce_[12] = {};
};

StatusOr<std::unique_ptr<Decryptor>> MakeAesGcmDecryptor(const std::string& key,
                                                         const std::string& nonce,
                                                         int32_t chunk_size);
StatusOr<std::unique_ptr<Encryptor>> MakeAesGcmEncryptor(const std::string& key,
                                                         const std::string& nonce,
                                                         int32_t chunk_size);

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_ENCRYPTION_AES_GCM_H_
