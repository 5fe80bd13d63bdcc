// A zero-copy input stream over the decrypted (or verified) bytes of another
// stream, block by block. Also the verification layer of downloaded files,
// with a HashVerifyingDecryptor.
#ifndef VZD_OFFLINE_COMMON_ENCRYPTION_ENCRYPTED_INPUT_STREAM_H_
#define VZD_OFFLINE_COMMON_ENCRYPTION_ENCRYPTED_INPUT_STREAM_H_

#include <cstdint>
#include <memory>

#include "offline/common/encryption/key_record.h"
#include "serix/io/zero_copy_stream.h"

namespace carmo_vzd_offline {
namespace common {

// A stream that fails stays failed and reports the end of data; its owner
// asks failed() to tell the two apart.
class EncryptedInputStream : public zentrik::serix::io::ZeroCopyInputStream {
 public:
  static constexpr int kDefaultBlockLength = 65536;

  EncryptedInputStream(std::unique_ptr<Decryptor> decryptor,
                       zentrik::serix::io::ZeroCopyInputStream* input);

  bool Next(const void** data, int* size) override;
  void BackUp(int count) override;
  bool Skip(int count) override;
  int64_t ByteCount() const override { return position_ - backed_up_; }

  bool failed() const { return failed_; }
  // Plaintext bytes of the blocks decrypted so far (and blocks skipped).
  int64_t plaintext_position() const { return position_; }
  Decryptor* decryptor() const { return decryptor_.get(); }

 private:
  // Decrypts the next block into the buffer; the plaintext bytes, 0 at the
  // end of the data or on failure.
  int Fill();

  zentrik::serix::io::ZeroCopyInputStream* input_;
  std::unique_ptr<Decryptor> decryptor_;
  int tag_size_;
  int block_length_;
  std::unique_ptr<uint8_t[]> buffer_;
  int length_ = 0;  // decrypted bytes in the buffer
  int64_t position_ = 0;
  int backed_up_ = 0;
  int last_returned_ = -1;  // -1 when BackUp is not allowed
  int64_t input_start_;
  bool failed_ = false;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_ENCRYPTION_ENCRYPTED_INPUT_STREAM_H_
