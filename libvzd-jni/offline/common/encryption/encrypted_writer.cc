/*
 * Collects plaintext in one buffer and encrypts it in place, passing ciphertext and tag to the
 * inner writer in a single write. Write calls Flush whenever the buffer holds a full chunk; Close
 * flushes a shorter last chunk, then closes the inner writer. The cipher runs in stream order, so
 * chunks must be flushed in the order they were filled.
 */
#include "offline/common/encryption/encrypted_writer.h"

#include <algorithm>
#include <cstring>

namespace carmo_vzd_offline {
namespace common {

// encryptor_ is declared before tag_size_ and chunk_size_, so it is already set when their
// initializers read it.
EncryptedWriter::EncryptedWriter(std::unique_ptr<Encryptor> encryptor,
                                 std::unique_ptr<Writer> writer)
    : encryptor_(std::move(encryptor)),
      tag_size_(encryptor_->TagSize()),
      inner_(std::move(writer)),
      chunk_size_(encryptor_->KeyInfo().chunk_size > 0 ? encryptor_->KeyInfo().chunk_size
                                                      : kDefaultChunkSize) {}

EncryptedWriter::~EncryptedWriter() {
  if (!closed_) {
    Status dropped = Close();
    (void)dropped;
  }
}

Status EncryptedWriter::Write(const void* data, size_t size) {
  if (closed_) return Status(kUnknown, 0);
  if (data == nullptr && size > 0) return Status(kUnknown, 0);
  if (buffer_ == nullptr) buffer_.reset(new uint8_t[chunk_size_ + tag_size_]);
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const size_t take = std::min<size_t>(size, chunk_size_ - buffered_);
    memcpy(buffer_.get() + buffered_, bytes, take);
    buffered_ += static_cast<int32_t>(take);
    bytes += take;
    size -= take;
    if (buffered_ == chunk_size_) VZD_RETURN_IF_ERROR(Flush());
  }
  return Status();
}

Status EncryptedWriter::Flush() {
  // The capacity includes the tag: with 4080-byte chunks and a 16-byte tag, 4080 bytes become 4096
  // in the same buffer.
  StatusOr<int32_t> written =
      encryptor_->Encrypt(buffered_, buffer_.get(), int64_t{chunk_size_} + tag_size_, buffer_.get());
  if (!written.ok()) return std::move(written).status();
  if (*written != buffered_ + tag_size_) return Status(kUnknown, 0);
  VZD_RETURN_IF_ERROR(inner_->Write(buffer_.get(), static_cast<size_t>(*written)));
  buffered_ = 0;
  return Status();
}

Status EncryptedWriter::Close() {
  // Set first, so that the destructor does not close again after a failed flush.
  closed_ = true;
  if (buffered_ > 0) VZD_RETURN_IF_ERROR(Flush());
  return inner_->Close();
}

}  // namespace common
}  // namespace carmo_vzd_offline
