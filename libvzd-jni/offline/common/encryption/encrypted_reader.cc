/*
 * Serves random-access reads of plaintext from an encrypted inner reader. MakeEncryptedReader
 * picks the class from the decryptor: one decrypts in place at unchanged offsets, the other maps a
 * plaintext range to whole stored chunks, opens them in a scratch buffer and copies out the part
 * asked for. ReadBlock in both goes through their own Read.
 */
#include "offline/common/encryption/encrypted_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ovra/strings/memblock.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

// Returns null for a negative length or a failed read. A zero length gives an empty block without
// calling the reader, so the offset is not checked then.
std::unique_ptr<MemBlock> ReadIntoString(Reader* reader, int64_t offset, int64_t length) {
  if (length < 0) return nullptr;
  std::string data(static_cast<size_t>(length), '\0');
  if (length > 0 && !reader->Read(offset, length, &data[0]).ok()) return nullptr;
  return std::make_unique<StringDataMemBlock>(std::move(data));
}

}  // namespace

Status EncryptedReader::Read(int64_t offset, int64_t length, void* buffer) {
  VZD_RETURN_IF_ERROR(inner_->Read(offset, length, buffer));
  auto* bytes = static_cast<uint8_t*>(buffer);
  base::MutexLock lock(&mutex_);
  return decryptor_->Decrypt(offset, length, length, bytes, bytes);
}

std::unique_ptr<MemBlock> EncryptedReader::ReadBlock(int64_t offset, int64_t length) {
  return ReadIntoString(this, offset, length);
}

ChunkedEncryptedReader::ChunkedEncryptedReader(std::unique_ptr<Decryptor> decryptor,
                                               std::unique_ptr<Reader> inner)
    : inner_(std::move(inner)),
      decryptor_(std::move(decryptor)),
      chunk_size_(decryptor_->ChunkSize()),
      tag_size_(decryptor_->TagSize()) {
  const int64_t stored = inner_->Size();
  const int64_t stored_chunk = chunk_size_ + tag_size_;
  if (stored < 0 || chunk_size_ < 1) {
    size_ = -1;
  } else {
    // Takes one tag off per started chunk: 10048 stored bytes in 4096-byte units are three chunks,
    // hence 10048 - 48 = 10000. A lone piece shorter than a tag would go negative and becomes -1,
    // which makes Read fail.
    size_ = stored - tag_size_ * ((stored + stored_chunk - 1) / stored_chunk);
    if (size_ < 0) size_ = -1;
  }
}

Status ChunkedEncryptedReader::Read(int64_t offset, int64_t length, void* buffer) {
  // Comparing length with size_ - offset avoids the overflow that offset + length could cause.
  if (offset < 0 || length < 0 || size_ < 0 || offset > size_ || length > size_ - offset) {
    return Status(kUnknown, 0);
  }
  if (length == 0) return Status();
  if (buffer == nullptr) return Status(kUnknown, 0);
  const int64_t first = offset / chunk_size_;
  const int64_t count = (offset + length - 1) / chunk_size_ - first + 1;
  const int64_t stored_chunk = chunk_size_ + tag_size_;
  // The last chunk may be short. With size 10000 and chunks of 4080, reading 1000 bytes at 9000
  // needs chunk 2 only: min(4080, 1840) + 16 = 1856 stored bytes from 8192.
  const int64_t stored_length =
      std::min(count * chunk_size_, size_ - first * chunk_size_) + count * tag_size_;
  std::vector<uint8_t> stored(static_cast<size_t>(stored_length));
  VZD_RETURN_IF_ERROR(inner_->Read(first * stored_chunk, stored_length, stored.data()));
  auto* out = static_cast<uint8_t*>(buffer);
  uint8_t* chunk = stored.data();
  int64_t wanted = offset;
  int64_t left = length;
  for (int64_t i = first; i < first + count; ++i) {
    const int64_t start = i * chunk_size_;
    const int64_t plain = std::min(chunk_size_, size_ - start);
    {
      base::MutexLock lock(&mutex_);
      VZD_RETURN_IF_ERROR(decryptor_->Decrypt(start, plain, plain + tag_size_, chunk, chunk));
    }
    // Nonzero only in the first chunk: 200 bytes from offset 4000 take 80 bytes of chunk 0 and
    // then 120 from the start of chunk 1. If a later chunk fails, the earlier bytes are already in
    // the caller's buffer.
    const int64_t from = wanted - start;
    const int64_t n = std::min(left, plain - from);
    memcpy(out, chunk + from, static_cast<size_t>(n));
    out += n;
    wanted += n;
    left -= n;
    chunk += plain + tag_size_;
  }
  return Status();
}

std::unique_ptr<MemBlock> ChunkedEncryptedReader::ReadBlock(int64_t offset, int64_t length) {
  return ReadIntoString(this, offset, length);
}

std::unique_ptr<Reader> MakeEncryptedReader(std::unique_ptr<Decryptor> decryptor,
                                            std::unique_ptr<Reader> reader) {
  if (decryptor->IsChunked()) {
    return std::make_unique<ChunkedEncryptedReader>(std::move(decryptor), std::move(reader));
  }
  return std::make_unique<EncryptedReader>(std::move(decryptor), std::move(reader));
}

}  // namespace common
}  // namespace carmo_vzd_offline
