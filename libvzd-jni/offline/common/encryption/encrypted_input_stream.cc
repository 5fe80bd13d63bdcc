/*
 * Pulls stored blocks from an input stream, decrypts each in place in one reused buffer and hands
 * out pointers into it. Next and Skip both go through Fill, and bytes handed back by BackUp or
 * left over by Skip are tracked as a tail of the buffer and served first. The input is not owned
 * and must outlive the stream.
 */
#include "offline/common/encryption/encrypted_input_stream.h"

#include <algorithm>
#include <cstring>

namespace carmo_vzd_offline {
namespace common {

// The initialisers read the decryptor after it has been moved in, which relies on the member being
// declared before the sizes.
EncryptedInputStream::EncryptedInputStream(std::unique_ptr<Decryptor> decryptor,
                                           zentrik::serix::io::ZeroCopyInputStream* input)
    : input_(input),
      decryptor_(std::move(decryptor)),
      tag_size_(decryptor_->TagSize()),
      block_length_(decryptor_->ChunkSize() == 0 ? kDefaultBlockLength : decryptor_->ChunkSize()),
      input_start_(input->ByteCount()) {
  if (block_length_ < 1 || tag_size_ < 0) failed_ = true;
}

int EncryptedInputStream::Fill() {
  if (failed_) return 0;
  const int capacity = block_length_ + tag_size_;
  if (buffer_ == nullptr) buffer_.reset(new uint8_t[capacity]);
  int gathered = 0;
  while (gathered < capacity) {
    const void* data = nullptr;
    int size = 0;
    if (!input_->Next(&data, &size)) break;
    // Input pieces need not match block bounds, but a chunk must be decrypted whole, so pieces are
    // joined and any surplus is returned to the input.
    const int take = std::min(size, capacity - gathered);
    memcpy(buffer_.get() + gathered, data, take);
    gathered += take;
    if (take < size) input_->BackUp(size - take);
  }
  length_ = 0;
  if (gathered == 0) return 0;
  const int plain = gathered - tag_size_;
  // A piece no longer than the tag holds no plaintext and counts as a failure, not as the end of
  // the data.
  if (plain < 1 ||
      !decryptor_->Decrypt(position_, plain, gathered, buffer_.get(), buffer_.get()).ok()) {
    failed_ = true;
    return 0;
  }
  length_ = plain;
  position_ += plain;
  return plain;
}

bool EncryptedInputStream::Next(const void** data, int* size) {
  if (failed_) return false;
  if (backed_up_ > 0) {
    *data = buffer_.get() + length_ - backed_up_;
    *size = backed_up_;
    last_returned_ = backed_up_;
    backed_up_ = 0;
    return true;
  }
  const int n = Fill();
  if (n == 0) {
    last_returned_ = -1;
    return false;
  }
  *data = buffer_.get();
  *size = n;
  last_returned_ = n;
  return true;
}

void EncryptedInputStream::BackUp(int count) {
  if (failed_ || last_returned_ < 0 || count < 0 || count > last_returned_ ||
      buffer_ == nullptr) {
    failed_ = true;
    return;
  }
  backed_up_ = count;
  last_returned_ = -1;
}

bool EncryptedInputStream::Skip(int count) {
  last_returned_ = -1;
  if (failed_) return false;
  if (count < 0) {
    failed_ = true;
    return false;
  }
  if (count <= backed_up_) {
    backed_up_ -= count;
    return true;
  }
  int64_t remaining = count - backed_up_;
  backed_up_ = 0;
  length_ = 0;
  // Whole blocks are passed over in the input without decrypting, so they are not verified either.
  const int64_t blocks = remaining / block_length_;
  const int64_t stored_block = int64_t{block_length_} + tag_size_;
  for (int64_t i = 0; i < blocks; ++i) {
    // One block at a time keeps each skip within an int.
    if (stored_block > INT32_MAX || !input_->Skip(static_cast<int>(stored_block))) {
      const int64_t stored = input_->ByteCount() - input_start_;
      // Takes one tag off per started block: with 4080-byte blocks and 16-byte tags, 5000 stored
      // bytes give 5000 - 2 * 16 = 4968.
      position_ = stored - tag_size_ * ((stored + stored_block - 1) / stored_block);
      return false;
    }
    position_ += block_length_;
  }
  remaining -= blocks * block_length_;
  if (remaining == 0) return true;
  const int n = Fill();
  if (n < remaining) return false;
  // Skipping exactly to the end of the data succeeds.
  backed_up_ = n - static_cast<int>(remaining);
  return true;
}

}  // namespace common
}  // namespace carmo_vzd_offline
