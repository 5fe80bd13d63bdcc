// Galois/Counter Mode over AES: counter-mode encryption with the GHASH
// authenticator. A context is prepared once per key; every message works on a
// copy of it.
#ifndef CRYPTO_CIPHER_GCM_H_
#define CRYPTO_CIPHER_GCM_H_

#include <cstddef>
#include <cstdint>

#include "crypto/cipher/aes.h"

namespace velcrypt {

struct U128 {
  uint64_t hi;
  uint64_t lo;
};

// Xi = Xi * H.
using GhashMultiplyFunction = void (*)(uint8_t xi[16], const U128 table[16]);
// For each 16-byte block of `in`: Xi = (Xi ^ block) * H. `length` is a multiple of 16.
using GhashBlocksFunction = void (*)(uint8_t xi[16], const U128 table[16], const uint8_t* in,
                                     size_t length);

struct GcmContext {
  alignas(16) uint8_t yi[16];   // counter block
  alignas(16) uint8_t eki[16];  // keystream of the pending partial block
  alignas(16) uint8_t ek0[16];  // encryption of the initial counter block
  uint64_t aad_length;          // bytes of additional data so far
  uint64_t message_length;      // bytes of message so far
  alignas(16) uint8_t xi[16];   // GHASH accumulator
  U128 h;                       // hash key as big-endian halves
  U128 table[16];               // 4-bit multiples of H, or the carry-less entries
  GhashMultiplyFunction gmult;
  GhashBlocksFunction ghash;
  unsigned message_partial;  // message bytes in the pending partial block
  unsigned aad_partial;      // additional-data bytes in the pending partial block
  AesBlockFunction block;
};

// Limits of SP 800-38D.
constexpr uint64_t kGcmMaxAadBytes = uint64_t{1} << 61;
constexpr uint64_t kGcmMaxMessageBytes = (uint64_t{1} << 36) - 32;

// Zeroes the context, derives H = E(0) and prepares GHASH for it.
void GcmSetKey(GcmContext* ctx, const AesKey* key, AesBlockFunction block);
void GhashSetup(U128 table[16], const U128& h, GhashMultiplyFunction* gmult,
                GhashBlocksFunction* ghash);

void GcmStart(GcmContext* ctx, const AesKey* key, const uint8_t* nonce, size_t nonce_length);
int GcmAddAad(GcmContext* ctx, const uint8_t* aad, size_t length);
// `counter_blocks` may be null (block function path).
int GcmEncrypt(GcmContext* ctx, const AesKey* key, const uint8_t* in, uint8_t* out,
               size_t length, AesCounterBlocksFunction counter_blocks);
int GcmDecrypt(GcmContext* ctx, const AesKey* key, const uint8_t* in, uint8_t* out,
               size_t length, AesCounterBlocksFunction counter_blocks);
// Completes the tag in ctx->xi; with `tag` (at most 16 bytes) returns 1 when it
// matches, compared in constant time. Without a tag returns 0.
int GcmFinish(GcmContext* ctx, const uint8_t* tag, size_t length);
// Copies min(length, 16) bytes of the tag out.
void GcmTag(GcmContext* ctx, uint8_t* tag, size_t length);

// The portable 4-bit table method.
void Ghash4BitSetup(U128 table[16], const U128& h);
void Ghash4BitMultiply(uint8_t xi[16], const U128 table[16]);
void Ghash4BitBlocks(uint8_t xi[16], const U128 table[16], const uint8_t* in, size_t length);

// Carry-less multiply twins (only in builds with the instruction routines).
void GhashPmullSetup(U128 table[16], const U128& h);
void GhashPmullMultiply(uint8_t xi[16], const U128 table[16]);
void GhashPmullBlocks(uint8_t xi[16], const U128 table[16], const uint8_t* in, size_t length);

}  // namespace velcrypt

#endif  // CRYPTO_CIPHER_GCM_H_
