// AES-128-CTR at any byte offset: the cipher state shared by the CTR
// decryptor and encryptor.
#ifndef VZD_OFFLINE_COMMON_ENCRYPTION_AES_CTR_H_
#define VZD_OFFLINE_COMMON_ENCRYPTION_AES_CTR_H_

#include <cstdint>
#include <memory>
#include <string>

#include "crypto/cipher/cipher.h"
#include "offline/common/encryption/key_record.h"

namespace carmo_vzd_offline {
namespace common {

// Keystream position, derived key and counter block of one CTR context.
// Sequential transforms reuse the position; a jump re-initialises once.
class CtrCipherState {
 public:
  ~CtrCipherState();
  // context_ is a raw pointer freed by the destructor, so a copy would free it twice.
  CtrCipherState(const CtrCipherState&) = delete;
  CtrCipherState& operator=(const CtrCipherState&) = delete;

  // The only way to get an instance. The result already stands at offset 0.
  static StatusOr<std::unique_ptr<CtrCipherState>> Create(const std::string& key,
                                                          const std::string& nonce);
  // Re-initialises the context even if it already stands at `offset`. The range is not checked
  // here, so callers compare with kCtrMaxEnd first.
  Status Position(int64_t offset);
  // Reads and writes `length` bytes. `in` may equal `out`.
  Status Transform(int64_t offset, int64_t length, const uint8_t* in, uint8_t* out);
  int64_t position() const { return position_; }

 private:
  CtrCipherState() = default;

  // The stream offset of the next keystream byte the context will produce.
  int64_t position_ = 0;
  // The output of DeriveCipherKey, not the caller's key. Kept because each jump needs it again.
  uint8_t key_[kAesKeyBytes] = {};
  const velcrypt::CipherSpec* spec_ = nullptr;
  velcrypt::CipherContext* context_ = nullptr;
  // The nonce at the front, and the block number in bytes 12 to 15, rewritten by each Position
  // call.
  uint8_t counter_[16] = {};
};

// Each call names its offset, so reads may come in any order, but sequential ones avoid a new
// cipher setup.
class AesCtrDecryptor : public Decryptor {
 public:
  explicit AesCtrDecryptor(std::unique_ptr<CtrCipherState> state) : state_(std::move(state)) {}
  Status Decrypt(int64_t offset, int64_t plaintext_length, int64_t ciphertext_length,
                 const uint8_t* in, uint8_t* out) override;
  // Counter mode adds no tag and no padding, so ciphertext and plaintext have the same length.
  int TagSize() const override { return 0; }
  bool IsChunked() const override { return false; }
  int32_t ChunkSize() const override { return 0; }

 private:
  std::unique_ptr<CtrCipherState> state_;
};

// Encrypt takes no offset: bytes are placed one after another from 0, and only Advance leaves a
// gap.
class AesCtrEncryptor : public AdvanceableEncryptor {
 public:
  AesCtrEncryptor(KeyRecord record, std::unique_ptr<CtrCipherState> state)
      : record_(std::move(record)), state_(std::move(state)) {}
  StatusOr<int32_t> Encrypt(int64_t length, const uint8_t* in, int64_t capacity,
                            uint8_t* out) override;
  const KeyRecord& KeyInfo() const override { return record_; }
  int TagSize() const override { return 0; }
  bool IsChunked() const override { return false; }
  Status Advance(int64_t count) override;
  int64_t Position() const override { return position_; }

 private:
  KeyRecord record_;
  // Where the next byte goes. It is kept apart from the state's own position so that Encrypt can
  // check one against the other.
  int64_t position_ = 0;
  std::unique_ptr<CtrCipherState> state_;
};

StatusOr<std::unique_ptr<Decryptor>> MakeAesCtrDecryptor(const std::string& key,
                                                         const std::string& nonce);
StatusOr<std::unique_ptr<AdvanceableEncryptor>> MakeAesCtrEncryptor(const std::string& key,
                                                                    const std::string& nonce);

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_ENCRYPTION_AES_CTR_H_
