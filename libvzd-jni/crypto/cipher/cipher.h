// The cipher context: a constant spec (here AES-128-CTR) with its own key
// state, counter block and unused keystream. Operations return 1 or 0; a
// failure leaves its cause in the thread's error queue.
#ifndef CRYPTO_CIPHER_CIPHER_H_
#define CRYPTO_CIPHER_CIPHER_H_

#include <cstddef>
#include <cstdint>

namespace velcrypt {

constexpr uint32_t kCipherModeMask = 0x3f;
constexpr uint32_t kCipherModeCtr = 5;

struct CipherContext;

struct CipherSpec {
  int block_size;
  int key_length;
  int iv_length;
  size_t state_size;
  uint32_t flags;  // low 6 bits: mode
  int (*init)(CipherContext* ctx, const uint8_t* key, const uint8_t* iv, int encrypt);
  int (*cipher)(CipherContext* ctx, uint8_t* out, const uint8_t* in, size_t length);
};

struct CipherContext {
  const CipherSpec* spec;
  void* state;  // owned, spec->state_size bytes
  int key_length;
  int encrypt;  // 1 encrypt, 0 decrypt
  uint8_t counter[16];
  uint8_t keystream[16];  // encryption of the current counter block
  unsigned position;      // next unused keystream byte (0-15)
  int buffered;           // bytes held back for block modes (always 0 for CTR)
  int block_mask;         // block size - 1
  int key_set;            // whether a key schedule is in the state
};

// The AES-128-CTR spec: block size 1, key 16, IV 16.
const CipherSpec* Aes128Ctr();

CipherContext* CipherContextNew();
void CipherContextInit(CipherContext* ctx);
int CipherContextCleanup(CipherContext* ctx);
void CipherContextFree(CipherContext* ctx);

// `spec` null keeps the bound spec; `direction` -1 keeps the previous one.
int CipherInit(CipherContext* ctx, const CipherSpec* spec, const uint8_t* key,
               const uint8_t* iv, int direction);
// Encryption init; CTR decrypts with it as well.
int CipherEncryptInit(CipherContext* ctx, const CipherSpec* spec, const uint8_t* key,
                      const uint8_t* iv);
// Transforms exactly `in_length` bytes (output may equal input). A negative
// length fails; a context without a key fails.
int CipherUpdate(CipherContext* ctx, uint8_t* out, int* out_length, const uint8_t* in,
                 int in_length);

}  // namespace velcrypt

#endif  // CRYPTO_CIPHER_CIPHER_H_
