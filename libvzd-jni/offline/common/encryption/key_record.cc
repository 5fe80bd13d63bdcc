/*
 * Builds and checks key records and turns a record's key into the bytes a cipher uses.
 * MakeKeyRecord picks the nonce length from the type and hands the result to ValidateKeyRecord, so
 * a key meets the same checks either way. DeriveCipherKey checks no size and relies on getting a
 * 16-byte key.
 */
#include "offline/common/encryption/key_record.h"

namespace carmo_vzd_offline {
namespace common {

StatusOr<KeyRecord> ValidateKeyRecord(const std::string& key, const std::string& nonce,
                                      int32_t type, int32_t chunk_size) {
  if (!key.empty()) {
    if (type == kKeyRecordAesCtr) {
      if (key.size() != kAesKeyBytes || nonce.size() != kCtrNonceBytes) {
        return Status(kUnknown, 0);
      }
    } else if (type == kKeyRecordAesGcmChunked) {
      if (key.size() != kAesKeyBytes || nonce.size() != kGcmRecordNonceBytes || chunk_size < 1) {
        return Status(kUnknown, 0);
      }
    }
  }
  KeyRecord record;
  record.key = key;
  record.nonce = nonce;
  record.type = type;
  record.chunk_size = chunk_size;
  return record;
}

StatusOr<KeyRecord> MakeKeyRecord(const std::string& key, int32_t type, int32_t chunk_size) {
  size_t nonce_length = 0;
  // Types other than these two keep length 0 and get an empty nonce.
  if (type == kKeyRecordAesCtr) nonce_length = kCtrNonceBytes;
  if (type == kKeyRecordAesGcmChunked) nonce_length = kGcmRecordNonceBytes;
  return ValidateKeyRecord(key, MakeZeroString(nonce_length), type, chunk_size);
}

KeyRecord MakeEmptyKeyRecord() { return KeyRecord(); }

std::string MakeZeroString(size_t n) { return std::string(n, '\0'); }

void DeriveCipherKey(const std::string& record_key, uint8_t out[kAesKeyBytes]) {
  const auto* k = reinterpret_cast<const uint8_t*>(record_key.data());
  // Neighbouring bytes 0xff and 0x02 sum to 0x101, of which the cast keeps 0x01.
  for (int i = 0; i < kAesKeyBytes - 1; ++i) out[i] = static_cast<uint8_t>(k[i] + k[i + 1]);
  out[kAesKeyBytes - 1] = k[kAesKeyBytes - 1];
}

}  // namespace common
}  // namespace carmo_vzd_offline
