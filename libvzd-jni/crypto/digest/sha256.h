// SHA-256 (FIPS 180-4): the running state and the compression routines.
#ifndef CRYPTO_DIGEST_SHA256_H_
#define CRYPTO_DIGEST_SHA256_H_

#include <cstddef>
#include <cstdint>

namespace velcrypt {

constexpr size_t kSha256BlockSize = 64;
constexpr size_t kSha256DigestSize = 32;

struct Sha256State {
  uint32_t h[8];
  uint32_t bits_low;
  uint32_t bits_high;
  uint8_t block[kSha256BlockSize];
  unsigned buffered;      // bytes in `block` (0-63)
  unsigned output_length;  // 32
};
static_assert(sizeof(Sha256State) == 112, "the digest spec's state size");

int Sha256Begin(Sha256State* state);
int Sha256Update(Sha256State* state, const void* data, size_t length);
int Sha256End(Sha256State* state, uint8_t* out);

// Compresses `blocks` consecutive 64-byte blocks: on the SHA-256 instructions
// when the capability word has them, otherwise in portable code.
void Sha256Blocks(uint32_t h[8], const uint8_t* data, size_t blocks);
void Sha256BlocksPortable(uint32_t h[8], const uint8_t* data, size_t blocks);
void Sha256BlocksHw(uint32_t h[8], const uint8_t* data, size_t blocks);

// The 64 round constants.
extern const uint32_t kSha256RoundConstants[64];

}  // namespace velcrypt

#endif  // CRYPTO_DIGEST_SHA256_H_
