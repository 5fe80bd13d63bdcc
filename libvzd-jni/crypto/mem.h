// Memory routines of the crypto library.
#ifndef CRYPTO_MEM_H_
#define CRYPTO_MEM_H_

#include <cstddef>

namespace velcrypt {

// Sets `length` bytes to zero in a way the compiler cannot drop. Every key
// schedule and cipher, GCM and digest state is wiped with it before release.
void SecureZero(void* address, size_t length);

// ORs the XOR of every byte pair; 0 means equal. The running time depends only
// on `length`.
int ConstantTimeDiffers(const void* a, const void* b, size_t length);

}  // namespace velcrypt

#endif  // CRYPTO_MEM_H_
