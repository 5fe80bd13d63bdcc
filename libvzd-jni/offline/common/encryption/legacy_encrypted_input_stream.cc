/*
 * Keeps its position in plaintext bytes, which match input bytes one for one. Next hands out a
 * backed-up tail first, then decrypts from the current input buffer, and fetches another only when
 * that one is used up. BackUp is accepted once after a successful Next, while Skip moves on
 * without decrypting. A failed decryption or a bad argument sets failed_, after which the stream
 * delivers nothing.
 */
#include "offline/common/encryption/legacy_encrypted_input_stream.h"

#include <algorithm>

namespace carmo_vzd_offline {
namespace common {

LegacyEncryptedInputStream::LegacyEncryptedInputStream(
    std::unique_ptr<Decryptor> decryptor, zentrik::serix::io::ZeroCopyInputStream* input)
    : input_(input),
      decryptor_(std::move(decryptor)),
      out_(new uint8_t[kOutputBytes]),
      input_start_(input->ByteCount()) {}

LegacyEncryptedInputStream::~LegacyEncryptedInputStream() {
  if (failed_) return;
  // After a 20000-byte fetch and BackUp(19900), ByteCount() is 100, so 19900 bytes go back.
  const int64_t unread = (input_->ByteCount() - input_start_) - ByteCount();
  if (unread > 0 && unread <= INT32_MAX) input_->BackUp(static_cast<int>(unread));
}

bool LegacyEncryptedInputStream::Next(const void** data, int* size) {
  if (failed_) return false;
  if (backed_up_ > 0) {
    *data = out_.get() + available_ - backed_up_;
    *size = backed_up_;
    last_returned_ = backed_up_;
    backed_up_ = 0;
    return true;
  }
  // A loop, so that input buffers of size 0 are passed over.
  while (consumed_ == in_length_) {
    buffer_position_ += in_length_;
    consumed_ = 0;
    in_length_ = 0;
    const void* in;
    int in_size;
    if (!input_->Next(&in, &in_size)) {
      last_returned_ = -1;
      return false;
    }
    in_ = static_cast<const uint8_t*>(in);
    in_length_ = in_size;
  }
  const int n = std::min(kOutputBytes, in_length_ - consumed_);
  // The offset counts from where the input stood at construction, not from the input's own start.
  if (!decryptor_->Decrypt(buffer_position_ + consumed_, n, n, in_ + consumed_, out_.get()).ok()) {
    failed_ = true;
    return false;
  }
  consumed_ += n;
  available_ = n;
  *data = out_.get();
  *size = n;
  last_returned_ = n;
  return true;
}

void LegacyEncryptedInputStream::BackUp(int count) {
  if (failed_ || last_returned_ < 0 || count < 0 || count > last_returned_) {
    failed_ = true;
    return;
  }
  backed_up_ = count;
  last_returned_ = -1;
}

bool LegacyEncryptedInputStream::Skip(int count) {
  last_returned_ = -1;
  if (failed_) return false;
  if (count < 0) {
    failed_ = true;
    return false;
  }
  // Backed-up bytes go first, as they precede the unconsumed rest of the input buffer.
  const int from_backup = std::min(count, backed_up_);
  backed_up_ -= from_backup;
  count -= from_backup;
  if (count == 0) return true;
  const int from_buffer = std::min(count, in_length_ - consumed_);
  consumed_ += from_buffer;
  count -= from_buffer;
  if (count == 0) return true;
  buffer_position_ += in_length_;
  consumed_ = 0;
  in_length_ = 0;
  if (!input_->Skip(count)) {
    // The input could not skip that far; its own count tells where it stopped.
    buffer_position_ = input_->ByteCount() - input_start_;
    return false;
  }
  buffer_position_ += count;
  return true;
}

}  // namespace common
}  // namespace carmo_vzd_offline
