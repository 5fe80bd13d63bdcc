// The authenticated-encryption context: a constant spec (here AES-128-GCM)
// and a key state prepared once; every seal and open works on a private copy
// of that state, so one context serves any number of messages.
#ifndef CRYPTO_CIPHER_AEAD_H_
#define CRYPTO_CIPHER_AEAD_H_

#include <cstddef>
#include <cstdint>

namespace velcrypt {

struct AeadContext;

struct AeadSpec {
  uint8_t key_length;
  uint8_t nonce_length;
  uint8_t overhead;
  uint8_t max_tag_length;
  int (*init)(AeadContext* ctx, const uint8_t* key, size_t key_length, size_t tag_length);
  void (*cleanup)(AeadContext* ctx);
  int (*seal)(const AeadContext* ctx, uint8_t* out, size_t* out_length, size_t max_out,
              const uint8_t* nonce, size_t nonce_length, const uint8_t* in, size_t in_length,
              const uint8_t* ad, size_t ad_length);
  int (*open)(const AeadContext* ctx, uint8_t* out, size_t* out_length, size_t max_out,
              const uint8_t* nonce, size_t nonce_length, const uint8_t* in, size_t in_length,
              const uint8_t* ad, size_t ad_length);
};

struct AeadContext {
  const AeadSpec* spec;
  void* state;  // owned by the cipher spec's functions
};

// AES-128-GCM: key 16, nonce 12, overhead 16, tags of 1-16 bytes.
const AeadSpec* Aes128Gcm();

size_t AeadKeyLength(const AeadSpec* spec);
size_t AeadNonceLength(const AeadSpec* spec);

// `tag_length` 0 means the cipher spec's maximum.
int AeadContextInit(AeadContext* ctx, const AeadSpec* spec, const uint8_t* key,
                    size_t key_length, size_t tag_length);
void AeadContextCleanup(AeadContext* ctx);

// Writes ciphertext then tag. On failure the whole output capacity is zeroed
// and *out_length is 0. Output may equal input but not overlap it otherwise.
int AeadSeal(const AeadContext* ctx, uint8_t* out, size_t* out_length, size_t max_out,
             const uint8_t* nonce, size_t nonce_length, const uint8_t* in, size_t in_length,
             const uint8_t* ad, size_t ad_length);
// Input is ciphertext then tag; writes the plaintext. Failure as for seal.
int AeadOpen(const AeadContext* ctx, uint8_t* out, size_t* out_length, size_t max_out,
             const uint8_t* nonce, size_t nonce_length, const uint8_t* in, size_t in_length,
             const uint8_t* ad, size_t ad_length);

}  // namespace velcrypt

#endif  // CRYPTO_CIPHER_AEAD_H_
