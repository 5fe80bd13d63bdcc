/*
 * Draws keys from the system's random device and builds encryptors around them. Both factories go
 * through ReadFreshKey, which compares the new key with the previous one before handing it out.
 * The previous key is shared by the whole process, so CTR and GCM keys are checked against each
 * other. The caller finds the new key in the encryptor's KeyInfo().
 */
#include "offline/common/encryption/random_key.h"

#include <fcntl.h>

#include <cstring>

#include "base/logging.h"
#include "base/port/mutex.h"
#include "offline/common/encryption/aes_ctr.h"
#include "offline/common/encryption/aes_gcm.h"
#include "offline/common/io/syscalls.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

constexpr char kRandomSource[] = "/dev/urandom";

// The last key handed out; a repeat means the random source is broken, and
// with fixed nonces it would encrypt two files under one keystream.
base::Mutex last_key_mutex(base::LINKER_INITIALIZED);
uint8_t last_key[kAesKeyBytes];
bool have_last_key = false;

StatusOr<std::string> ReadFreshKey() {
  VZD_ASSIGN_OR_RETURN(std::string key, ReadRandomBytes(kAesKeyBytes));
  // Held from the comparison to the copy, so that keys drawn by two threads at once are still
  // compared with each other.
  base::MutexLock lock(&last_key_mutex);
  // A repeat ends the process instead of returning an error. The first call has nothing to compare
  // with.
  CHECK(!have_last_key || memcmp(last_key, key.data(), kAesKeyBytes) != 0)
      << "random key repeated";
  memcpy(last_key, key.data(), kAesKeyBytes);
  have_last_key = true;
  return key;
}

}  // namespace

StatusOr<std::string> ReadRandomBytes(size_t n) { return ReadRandomBytes(DefaultSyscalls(), n); }

StatusOr<std::string> ReadRandomBytes(Syscalls& sys, size_t n) {
  const int fd = OpenRetryingEintr(sys, kRandomSource, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return MakeErrnoStatus(14);
  std::string bytes(n, '\0');
  const ssize_t got = PReadFully(sys, fd, &bytes[0], n, 0);
  // Closed before the result is checked, so a short read releases the descriptor too.
  CloseFile(sys, fd);
  if (got < 0 || static_cast<size_t>(got) != n) return Status(kUnknown, 15);
  return bytes;
}

StatusOr<std::unique_ptr<AdvanceableEncryptor>> MakeRandomKeyCtrEncryptor(
    const std::string& nonce) {
  VZD_ASSIGN_OR_RETURN(std::string key, ReadFreshKey());
  return MakeAesCtrEncryptor(key, nonce);
}

StatusOr<std::unique_ptr<Encryptor>> MakeRandomKeyGcmEncryptor(const std::string& nonce,
                                                               int32_t chunk_size) {
  VZD_ASSIGN_OR_RETURN(std::string key, ReadFreshKey());
  return MakeAesGcmEncryptor(key, nonce, chunk_size);
}

}  // namespace common
}  // namespace carmo_vzd_offline
