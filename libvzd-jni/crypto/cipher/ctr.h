// Counter mode over a block function or a counter-block routine. Both keep
// the unused keystream and its position between calls, so a stream cut into
// pieces of any sizes gives the same bytes as one call.
#ifndef CRYPTO_CIPHER_CTR_H_
#define CRYPTO_CIPHER_CTR_H_

#include <cstddef>
#include <cstdint>

#include "crypto/cipher/aes.h"

namespace velcrypt {

// One block at a time; the counter block advances as one 128-bit big-endian
// number. `position` is the next unused byte of `keystream` (0-15).
void CtrModeCrypt(const uint8_t* in, uint8_t* out, size_t length, const AesKey* key,
                  uint8_t counter[16], uint8_t keystream[16], unsigned* position,
                  AesBlockFunction block);

// Whole runs of blocks through `counter_blocks`, which only advances the low
// 32 bits; runs are cut at the 32-bit wrap and the 96 high bits carried here,
// so the result equals CtrModeCrypt's.
void CtrModeCryptBatched(const uint8_t* in, uint8_t* out, size_t length, const AesKey* key,
                         uint8_t counter[16], uint8_t keystream[16], unsigned* position,
                         AesCounterBlocksFunction counter_blocks);

}  // namespace velcrypt

#endif  // CRYPTO_CIPHER_CTR_H_
