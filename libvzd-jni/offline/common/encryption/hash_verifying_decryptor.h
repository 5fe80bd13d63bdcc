// A "decryptor" that only checks: every chunk of a downloaded file must match
// its SHA-256 digest from the file's verification info.
#ifndef VZD_OFFLINE_COMMON_ENCRYPTION_HASH_VERIFYING_DECRYPTOR_H_
#define VZD_OFFLINE_COMMON_ENCRYPTION_HASH_VERIFYING_DECRYPTOR_H_

#include "offline/common/encryption/key_record.h"
#include "offline/common/proto/offline_api_protos.sx.h"

namespace carmo_vzd_offline {
namespace common {

class HashVerifyingDecryptor : public Decryptor {
 public:
  explicit HashVerifyingDecryptor(const FileVerificationInfo& info) : info_(info) {}
  // Copies `in` to `out` when the chunk at `offset` matches its digest.
  Status Decrypt(int64_t offset, int64_t plaintext_length, int64_t ciphertext_length,
                 const uint8_t* in, uint8_t* out) override;
  int TagSize() const override { return 0; }
  bool IsChunked() const override { return true; }
  int32_t ChunkSize() const override { return info_.chunk_size(); }
  const FileVerificationInfo& info() const { return info_; }

 private:
  FileVerificationInfo info_;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_ENCRYPTION_HASH_VERIFYING_DECRYPTOR_H_
