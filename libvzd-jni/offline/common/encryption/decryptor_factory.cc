/*
 * Dispatches on the record's type to the maker for that scheme, whose own errors for a bad key or
 * nonce are passed back unchanged.
 */
#include "offline/common/encryption/decryptor_factory.h"

#include "offline/common/encryption/aes_ctr.h"
#include "offline/common/encryption/aes_gcm.h"

namespace carmo_vzd_offline {
namespace common {

StatusOr<std::unique_ptr<Decryptor>> DecryptorFactory::CreateDecryptor(const KeyRecord& record) {
  switch (record.type) {
    case kKeyRecordAesCtr:
      return MakeAesCtrDecryptor(record.key, record.nonce);
    case kKeyRecordAesGcmChunked:
      // Only this scheme uses the chunk size, and a value below 1 fails with 316.
      return MakeAesGcmDecryptor(record.key, record.nonce, record.chunk_size);
    case kKeyRecordNone:
      return Status(kUnknown, 322);
    default:
      return Status(kUnknown, 0);
  }
}

}  // namespace common
}  // namespace carmo_vzd_offline
