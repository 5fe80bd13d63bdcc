// The AES block cipher (forward direction only): a portable 32-bit table
// implementation and, where the build has them, instruction-set twins.
#ifndef CRYPTO_CIPHER_AES_H_
#define CRYPTO_CIPHER_AES_H_

#include <cstddef>
#include <cstdint>

namespace velcrypt {

constexpr int kAesBlockSize = 16;

// A key schedule. The portable routines keep big-endian 32-bit round-key
// words; the instruction-set routines keep 16-byte round keys in memory order.
// A schedule is only ever used by the implementation that made it.
struct AesKey {
  uint32_t round_keys[60];
  int rounds;
};

// Encrypts one 16-byte block.
using AesBlockFunction = void (*)(const uint8_t in[16], uint8_t out[16], const AesKey* key);

// XORs the encryptions of `blocks` consecutive counter blocks into `in`,
// writing `out`. Only the last 4 bytes of the counter advance (big-endian 32
// bits); the caller's counter block is left unchanged.
using AesCounterBlocksFunction = void (*)(const uint8_t* in, uint8_t* out, size_t blocks,
                                          const AesKey* key, const uint8_t counter[16]);

// Portable key expansion: 0 on success, -1 for a missing key or schedule, -2
// for a size other than 128, 192 or 256 bits.
int AesExpandKey(const uint8_t* key, int bits, AesKey* schedule);
void AesEncryptBlock(const uint8_t in[16], uint8_t out[16], const AesKey* key);

// Instruction-set twins; only present when BuiltInstructionPaths() has the AES
// bit, and only called when CpuCapabilities() has it.
int AesHwExpandKey(const uint8_t* key, int bits, AesKey* schedule);
void AesHwEncryptBlock(const uint8_t in[16], uint8_t out[16], const AesKey* key);
void AesCounterBlocks(const uint8_t* in, uint8_t* out, size_t blocks, const AesKey* key,
                      const uint8_t counter[16]);

// The routines key setup selects from CpuCapabilities().
struct AesImplementation {
  int (*expand_key)(const uint8_t* key, int bits, AesKey* schedule);
  AesBlockFunction block;
  AesCounterBlocksFunction counter_blocks;  // null on the portable path
};
AesImplementation SelectAesImplementation();

}  // namespace velcrypt

#endif  // CRYPTO_CIPHER_AES_H_
