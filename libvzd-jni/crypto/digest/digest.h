// The generic digest interface: a constant spec and a context that owns the
// running state. SHA-256 is the one spec.
#ifndef CRYPTO_DIGEST_DIGEST_H_
#define CRYPTO_DIGEST_DIGEST_H_

#include <cstddef>
#include <cstdint>

namespace velcrypt {

struct DigestSpec {
  size_t output_size;
  int (*begin)(void* state);
  int (*update)(void* state, const void* data, size_t length);
  int (*end)(void* state, uint8_t* out);
  size_t block_size;
  size_t state_size;
};

struct DigestContext {
  const DigestSpec* spec;
  void* state;  // owned, spec->state_size bytes
};

const DigestSpec* Sha256Digest();

size_t DigestSize(const DigestSpec* spec);

void DigestContextInit(DigestContext* ctx);
// Binds `spec` (a different spec replaces the state) and restarts it.
int DigestBegin(DigestContext* ctx, const DigestSpec* spec);
// Returns 0 only for a context that was never begun.
int DigestUpdate(DigestContext* ctx, const void* data, size_t length);
// Writes the digest and wipes the state; begin again before further use.
int DigestEnd(DigestContext* ctx, uint8_t* out, unsigned* size);
void DigestContextCleanup(DigestContext* ctx);

}  // namespace velcrypt

#endif  // CRYPTO_DIGEST_DIGEST_H_
