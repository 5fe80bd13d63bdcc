/*
 * Seals and opens chunks with AES-128-GCM, giving each chunk its own nonce built from an 8-byte
 * record prefix and a 4-byte chunk counter. The two Make functions check the parameters, build the
 * object and then run GcmContext::Init, which must succeed before Encrypt or Decrypt because both
 * work on the context it sets up. The encryptor steps its counter after each sealed chunk and so
 * works strictly in order, while the decryptor derives the counter from the offset and takes
 * chunks in any order.
 */
#include "offline/common/encryption/aes_gcm.h"

#include <cstring>

#include "base/logging.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

// The index has to fit the four counter bytes of the nonce; a larger one would be truncated and
// repeat an earlier chunk's nonce.
constexpr int64_t kMaxChunkIndex = 0xffffffffLL;

uint32_t ReadCounter(const uint8_t nonce[12]) {
  return (uint32_t{nonce[8]} << 24) | (uint32_t{nonce[9]} << 16) | (uint32_t{nonce[10]} << 8) |
         uint32_t{nonce[11]};
}

// Touches bytes 8 to 11 only, so the record prefix survives: 258 is stored as 00 00 01 02.
void WriteCounter(uint32_t value, uint8_t nonce[12]) {
  nonce[8] = static_cast<uint8_t>(value >> 24);
  nonce[9] = static_cast<uint8_t>(value >> 16);
  nonce[10] = static_cast<uint8_t>(value >> 8);
  nonce[11] = static_cast<uint8_t>(value);
}

}  // namespace

GcmContext::~GcmContext() {
  if (initialised_) velcrypt::AeadContextCleanup(&context_);
}

Status GcmContext::Init(const std::string& key, const std::string& nonce) {
  if (key.size() != kAesKeyBytes) return Status(kUnknown, 303);
  if (nonce.size() != kGcmRecordNonceBytes) return Status(kUnknown, 304);
  const velcrypt::AeadSpec* spec = velcrypt::Aes128Gcm();
  if (velcrypt::AeadNonceLength(spec) != 12 || velcrypt::AeadKeyLength(spec) != kAesKeyBytes) {
    return Status(kUnknown, 315);
  }
  uint8_t derived[kAesKeyBytes];
  DeriveCipherKey(key, derived);
  const int ok = velcrypt::AeadContextInit(&context_, spec, derived, kAesKeyBytes, kGcmTagBytes);
  memset(derived, 0, sizeof(derived));
  if (ok != 1) return Status(kUnknown, 312);
  initialised_ = true;
  return Status();
}

AesGcmDecryptor::AesGcmDecryptor(int32_t chunk_size, const std::string& record_nonce)
    : chunk_size_(chunk_size) {
  // Copies the prefix only; the last four bytes stay zero until Decrypt writes a counter there.
  memcpy(nonce_, record_nonce.data(), std::min<size_t>(record_nonce.size(), 8));
}

Status AesGcmDecryptor::Decrypt(int64_t offset, int64_t plaintext_length,
                                int64_t ciphertext_length, const uint8_t* in, uint8_t* out) {
  if (offset < 0) return Status(kUnknown, 305);
  if (plaintext_length < 0) return Status(kUnknown, 306);
  // Subtracting from the ciphertext length, once it is known to cover a tag, cannot overflow. Ten
  // plaintext bytes need 26 stored ones; a longer input is accepted, but only the first 26 are
  // opened.
  if (ciphertext_length < kGcmTagBytes || ciphertext_length - kGcmTagBytes < plaintext_length) {
    return Status(kUnknown, 313);
  }
  if (plaintext_length > kGcmMaxChunkLength) return Status(kUnknown, 307);
  // Offsets count plaintext and must be a chunk start: with a chunk size of 10, offset 20 is index
  // 2 and offset 5 is refused. The size must not be zero here, which MakeAesGcmDecryptor checks.
  if (offset % chunk_size_ != 0) return Status(kUnknown, 321);
  if (plaintext_length > chunk_size_) return Status(kUnknown, 318);
  const int64_t index = offset / chunk_size_;
  if (index > kMaxChunkIndex) return Status(kUnknown, 307);
  WriteCounter(static_cast<uint32_t>(index), nonce_);
  size_t produced = 0;
  // The index is part of the nonce, so an intact chunk presented at another chunk's offset fails
  // here just as a damaged one does.
  if (velcrypt::AeadOpen(context_.get(), out, &produced, static_cast<size_t>(plaintext_length),
                         nonce_, sizeof(nonce_), in,
                         static_cast<size_t>(plaintext_length + kGcmTagBytes), nullptr, 0) != 1) {
    return Status(kUnknown, 320);
  }
  if (static_cast<int64_t>(produced) != plaintext_length) return Status(kUnknown, 310);
  return Status();
}

AesGcmEncryptor::AesGcmEncryptor(KeyRecord record) : record_(std::move(record)) {
  memcpy(nonce_, record_.nonce.data(), std::min<size_t>(record_.nonce.size(), 8));
}

StatusOr<int32_t> AesGcmEncryptor::Encrypt(int64_t length, const uint8_t* in, int64_t capacity,
                                           uint8_t* out) {
  if (finished_) return Status(kUnknown, 317);
  if (length < 0) return Status(kUnknown, 306);
  if (length > record_.chunk_size) return Status(kUnknown, 318);
  if (capacity < length + kGcmTagBytes) return Status(kUnknown, 313);
  size_t produced = 0;
  if (velcrypt::AeadSeal(context_.get(), out, &produced, static_cast<size_t>(capacity), nonce_,
                         sizeof(nonce_), in, static_cast<size_t>(length), nullptr, 0) != 1) {
    return Status(kUnknown, 319);
  }
  if (static_cast<int64_t>(produced) != length + kGcmTagBytes) return Status(kUnknown, 310);
  // A short chunk, even an empty one, ends the stream, because anything after it would no longer
  // start at a multiple of the chunk size. Data that exactly fills its last chunk leaves the
  // stream open.
  if (length < record_.chunk_size) finished_ = true;
  const uint32_t counter = ReadCounter(nonce_);
  if (counter == 0xffffffffu) {
    // The nonce is fixed per key: a counter that would wrap ends the stream
    // rather than seal a second chunk under a used nonce.
    finished_ = true;
  } else {
    WriteCounter(counter + 1, nonce_);
  }
  return static_cast<int32_t>(length + kGcmTagBytes);
}

StatusOr<std::unique_ptr<Decryptor>> MakeAesGcmDecryptor(const std::string& key,
                                                         const std::string& nonce,
                                                         int32_t chunk_size) {
  if (chunk_size < 1) return Status(kUnknown, 316);
  if (nonce.size() != kGcmRecordNonceBytes) return Status(kUnknown, 304);
  std::unique_ptr<AesGcmDecryptor> decryptor(new AesGcmDecryptor(chunk_size, nonce));
  VZD_RETURN_IF_ERROR(decryptor->context()->Init(key, nonce));
  return std::unique_ptr<Decryptor>(std::move(decryptor));
}

StatusOr<std::unique_ptr<Encryptor>> MakeAesGcmEncryptor(const std::string& key,
                                                         const std::string& nonce,
                                                         int32_t chunk_size) {
  if (chunk_size < 1) return Status(kUnknown, 316);
  // An empty key passes this validation, so the key size check in Init is what rejects it, with
  // 303.
  VZD_ASSIGN_OR_RETURN(KeyRecord record,
                       ValidateKeyRecord(key, nonce, kKeyRecordAesGcmChunked, chunk_size));
  std::unique_ptr<AesGcmEncryptor> encryptor(new AesGcmEncryptor(std::move(record)));
  VZD_RETURN_IF_ERROR(encryptor->context()->Init(key, nonce));
  return std::unique_ptr<Encryptor>(std::move(encryptor));
}

}  // namespace common
}  // namespace carmo_vzd_offline
