// Fresh random keys for data the stores write themselves.
#ifndef VZD_OFFLINE_COMMON_ENCRYPTION_RANDOM_KEY_H_
#define VZD_OFFLINE_COMMON_ENCRYPTION_RANDOM_KEY_H_

#include <memory>
#include <string>

#include "offline/common/encryption/key_record.h"

namespace carmo_vzd_offline {
namespace common {

class Syscalls;

// `n` bytes from "/dev/urandom": errno status (14) when it cannot be opened,
// (2, 15) when fewer bytes come.
StatusOr<std::string> ReadRandomBytes(size_t n);
StatusOr<std::string> ReadRandomBytes(Syscalls& sys, size_t n);

// Every call makes a new key, so that the fixed nonces never meet a key twice.
StatusOr<std::unique_ptr<AdvanceableEncryptor>> MakeRandomKeyCtrEncryptor(
    const std::string& nonce);
StatusOr<std::unique_ptr<Encryptor>> MakeRandomKeyGcmEncryptor(const std::string& nonce,
                                                               int32_t chunk_size);

}  // namespace common
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_COMMON_ENCRYPTION_RANDOM_KEY_H_
