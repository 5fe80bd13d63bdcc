// Turns a key record into the decryptor for its scheme.
#ifndef VZD_OFFLINE_COMMON_ENCRYPTION_DECRYPTOR_FACTORY_H_
#define VZD_OFFLINE_COMMON_ENCRYPTION_DECRYPTOR_FACTORY_H_

#include <memory>

#include "offline/common/encryption/key_record.h"

namespace carmo_vzd_offline {
namespace common {

class DecryptorFactory {
 public:
  virtual ~DecryptorFactory() = default;
  // Type 1 CTR, type 2 chunked GCM; type 0 is (2, 322), others (2, 0).
  virtual StatusOr<std::unique_ptr<Decryptor>> CreateDecryptor(const KeyRecord& record);
};

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_ENCRYPTION_DECRYPTOR_FACTORY_H_
