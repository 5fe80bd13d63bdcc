/*
 * Binds a context to a cipher spec, allocates the spec's state and passes bytes to its functions.
 * CipherInit must bind a spec and set a key before CipherUpdate transforms anything; the two may
 * come in separate calls, since a null spec keeps the bound one. The context owns its state until
 * CipherContextCleanup wipes and frees it.
 */
#include "crypto/cipher/cipher.h"

#include <cstdlib>
#include <cstring>

#include "crypto/err.h"
#include "crypto/mem.h"

namespace velcrypt {
namespace {
constexpr char kFile[] = "crypto/cipher/cipher";
constexpr int kReasonNoMemory = 65;
constexpr int kReasonNoSpec = 114;
}  // namespace

CipherContext* CipherContextNew() {
  auto* ctx = static_cast<CipherContext*>(std::calloc(1, sizeof(CipherContext)));
  return ctx;
}

// Meant for a context that owns no state: an earlier state pointer would be overwritten, not
// freed.
void CipherContextInit(CipherContext* ctx) { std::memset(ctx, 0, sizeof(*ctx)); }

int CipherContextCleanup(CipherContext* ctx) {
  if (ctx->state != nullptr) {
    // The size to wipe comes from the spec, so this must run before the context itself is zeroed.
    if (ctx->spec != nullptr) SecureZero(ctx->state, ctx->spec->state_size);
    std::free(ctx->state);
  }
  SecureZero(ctx, sizeof(*ctx));
  return 1;
}

void CipherContextFree(CipherContext* ctx) {
  if (ctx == nullptr) return;
  CipherContextCleanup(ctx);
  std::free(ctx);
}

int CipherInit(CipherContext* ctx, const CipherSpec* spec, const uint8_t* key,
               const uint8_t* iv, int direction) {
  if (direction != -1) ctx->encrypt = direction != 0 ? 1 : 0;
  if (spec != nullptr) {
    if (ctx->spec != nullptr) {
      // Cleanup zeroes the whole context, including the direction just set, so it is carried
      // across by hand.
      const int encrypt = ctx->encrypt;
      CipherContextCleanup(ctx);
      ctx->encrypt = encrypt;
    }
    ctx->spec = spec;
    ctx->state = std::calloc(1, spec->state_size);
    if (ctx->state == nullptr) {
      ctx->spec = nullptr;
      VELCRYPT_PUSH_ERROR(kLibCipher, kReasonNoMemory, kFile);
      return 0;
    }
    ctx->key_length = spec->key_length;
    ctx->key_set = 0;
  } else if (ctx->spec == nullptr) {
    VELCRYPT_PUSH_ERROR(kLibCipher, kReasonNoSpec, kFile);
    return 0;
  }
  if ((ctx->spec->flags & kCipherModeMask) == kCipherModeCtr) {
    // Leftover keystream is dropped even when iv is null; the counter then carries on from its
    // stored value.
    ctx->position = 0;
    if (iv != nullptr) std::memcpy(ctx->counter, iv, sizeof(ctx->counter));
  }
  if (key != nullptr) {
    if (!ctx->spec->init(ctx, key, iv, ctx->encrypt)) return 0;
    ctx->key_set = 1;
  }
  ctx->buffered = 0;
  ctx->block_mask = ctx->spec->block_size - 1;
  return 1;
}

int CipherEncryptInit(CipherContext* ctx, const CipherSpec* spec, const uint8_t* key,
                      const uint8_t* iv) {
  return CipherInit(ctx, spec, key, iv, 1);
}

int CipherUpdate(CipherContext* ctx, uint8_t* out, int* out_length, const uint8_t* in,
                 int in_length) {
  *out_length = 0;
  if (in_length < 0) return 0;
  // Without a key schedule there is nothing to encrypt with.
  if (ctx->spec == nullptr || !ctx->key_set) return 0;
  if (in_length == 0) return 1;
  if (!ctx->spec->cipher(ctx, out, in, static_cast<size_t>(in_length))) return 0;
  *out_length = in_length;
  return 1;
}

}  // namespace velcrypt
