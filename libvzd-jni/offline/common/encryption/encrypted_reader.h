// Random-access readers over encrypted files: they decrypt the ranges asked
// for. The decryptor's state is shared by all reads, so each decryption runs
// under the reader's mutex; the inner read runs outside it.
#ifndef VZD_OFFLINE_COMMON_ENCRYPTION_ENCRYPTED_READER_H_
#define VZD_OFFLINE_COMMON_ENCRYPTION_ENCRYPTED_READER_H_

#include <memory>

#include "base/port/mutex.h"
#include "offline/common/encryption/key_record.h"
#include "offline/common/io/reader.h"

namespace carmo_vzd_offline {
namespace common {

// Over a non-chunked (CTR) decryptor: offsets are the same in both forms.
class EncryptedReader : public Reader {
 public:
  EncryptedReader(std::unique_ptr<Decryptor> decryptor, std::unique_ptr<Reader> inner)
      : inner_(std::move(inner)), decryptor_(std::move(decryptor)) {}
  Status Read(int64_t offset, int64_t length, void* buffer) override;
  std::unique_ptr<MemBlock> ReadBlock(int64_t offset, int64_t length) override;
  int64_t Size() override { return inner_->Size(); }

 private:
  std::unique_ptr<Reader> inner_;
  base::Mutex mutex_;
  std::unique_ptr<Decryptor> decryptor_;
};

// Over a chunked decryptor: every chunk is stored with its tag after it.
class ChunkedEncryptedReader : public Reader {
 public:
  ChunkedEncryptedReader(std::unique_ptr<Decryptor> decryptor, std::unique_ptr<Reader> inner);
  Status Read(int64_t offset, int64_t length, void* buffer) override;
  std::unique_ptr<MemBlock> ReadBlock(int64_t offset, int64_t length) override;
  // The plaintext size, -1 when the inner size is unknown.
  int64_t Size() override { return size_; }

 private:
  std::unique_ptr<Reader> inner_;
  base::Mutex mutex_;
  std::unique_ptr<Decryptor> decryptor_;
  int64_t chunk_size_;
  int64_t tag_size_;
  int64_t size_;
};

// A ChunkedEncryptedReader when the decryptor is chunked, else an EncryptedReader.
std::unique_ptr<Reader> MakeEncryptedReader(std::unique_ptr<Decryptor> decryptor,
                                            std::unique_ptr<Reader> reader);

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_ENCRYPTION_ENCRYPTED_READER_H_
