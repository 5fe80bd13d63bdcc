// The key record that describes how data at rest is encrypted, and the
// interfaces every cipher of the offline stores sits behind.
#ifndef VZD_OFFLINE_COMMON_ENCRYPTION_KEY_RECORD_H_
#define VZD_OFFLINE_COMMON_ENCRYPTION_KEY_RECORD_H_

#include <cstdint>
#include <memory>
#include <string>

#include "offline/common/status.h"
#include "offline/common/statusor.h"

namespace carmo_vzd_offline {
namespace common {

enum KeyRecordType : int32_t {
  kKeyRecordNone = 0,
  kKeyRecordAesCtr = 1,
  kKeyRecordAesGcmChunked = 2,
};

constexpr int kAesKeyBytes = 16;
constexpr int kCtrNonceBytes = 12;
constexpr int kGcmRecordNonceBytes = 8;
constexpr int kGcmTagBytes = 16;
// CTR work must end here so that the 32-bit block counter never wraps.
constexpr int64_t kCtrMaxEnd = 68719476720LL;       // 2^36 - 16
constexpr int64_t kGcmMaxChunkLength = 68719476688LL;  // 2^36 - 48

struct KeyRecord {
  std::string key;    // 16 bytes, or empty for no key
  std::string nonce;  // 12 bytes for CTR, 8 for chunked GCM
  int32_t type = kKeyRecordNone;
  int32_t chunk_size = 0;  // chunked GCM only
};

// An empty key passes whatever the rest holds; types other than 1 and 2 pass
// unchanged. A failed check is (2, 0).
StatusOr<KeyRecord> ValidateKeyRecord(const std::string& key, const std::string& nonce,
                                      int32_t type, int32_t chunk_size);
// A record with an all-zero nonce of the length its type needs.
StatusOr<KeyRecord> MakeKeyRecord(const std::string& key, int32_t type, int32_t chunk_size);
KeyRecord MakeEmptyKeyRecord();
std::string MakeZeroString(size_t n);

// The AES key a cipher is set up with: byte i (i < 15) is record bytes i and
// i + 1 summed modulo 256, byte 15 is record byte 15. `record_key` has 16 bytes.
void DeriveCipherKey(const std::string& record_key, uint8_t out[kAesKeyBytes]);

class Decryptor {
 public:
  virtual ~Decryptor() = default;
  // For a chunked decryptor `offset` is the plaintext offset of a chunk start
  // and one call handles one chunk.
  virtual Status Decrypt(int64_t offset, int64_t plaintext_length, int64_t ciphertext_length,
                         const uint8_t* in, uint8_t* out) = 0;
  virtual int TagSize() const = 0;
  virtual bool IsChunked() const = 0;
  virtual int32_t ChunkSize() const = 0;
};

class Encryptor {
 public:
  virtual ~Encryptor() = default;
  // Encrypts in stream order; returns the bytes written to `out`.
  virtual StatusOr<int32_t> Encrypt(int64_t length, const uint8_t* in, int64_t capacity,
                                    uint8_t* out) = 0;
  // What the owner must keep to read the data again.
  virtual const KeyRecord& KeyInfo() const = 0;
  virtual int TagSize() const = 0;
  virtual bool IsChunked() const = 0;
};

class AdvanceableEncryptor : public Encryptor {
 public:
  // Skips `count` bytes of keystream.
  virtual Status Advance(int64_t count) = 0;
  virtual int64_t Position() const = 0;
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_ENCRYPTION_KEY_RECORD_H_
