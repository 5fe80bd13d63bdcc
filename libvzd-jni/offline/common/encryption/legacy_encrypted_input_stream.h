// A decrypting input stream for non-chunked (CTR) decryptors that decrypts
// each input buffer as it comes, in pieces of at most 65536 bytes. On
// destruction it gives back to the input what it fetched but did not hand
// out, so the input can be read on from the first byte not consumed.
#ifndef VZD_OFFLINE_COMMON_ENCRYPTION_LEGACY_ENCRYPTED_INPUT_STREAM_H_
#define VZD_OFFLINE_COMMON_ENCRYPTION_LEGACY_ENCRYPTED_INPUT_STREAM_H_

#include <cstdint>
#include <memory>

#include "offline/common/encryption/key_record.h"
#include "serix/io/zero_copy_stream.h"

namespace carmo_vzd_offline {
namespace common {

class LegacyEncryptedInputStream : public zentrik::serix::io::ZeroCopyInputStream {
 public:
  static constexpr int kOutputBytes = 65536;

  LegacyEncryptedInputStream(std::unique_ptr<Decryptor> decryptor,
                             zentrik::serix::io::ZeroCopyInputStream* input);
  ~LegacyEncryptedInputStream() override;

  bool Next(const void** data, int* size) override;
  void BackUp(int count) override;
  bool Skip(int count) override;
  int64_t ByteCount() const override { return buffer_position_ + consumed_ - backed_up_; }
  bool failed() const { return failed_; }

 private:
  zentrik::serix::io::ZeroCopyInputStream* input_;
  std::unique_ptr<Decryptor> decryptor_;
  const uint8_t* in_ = nullptr;
  int in_length_ = 0;
  int consumed_ = 0;
  int64_t buffer_position_ = 0;
  std::unique_ptr<uint8_t[]> out_;
  int available_ = 0;
  int backed_up_ = 0;
  int last_returned_ = -1;
  bool failed_ = false;
  int64_t input_start_;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_ENCRYPTION_LEGACY_ENCRYPTED_INPUT_STREAM_H_
