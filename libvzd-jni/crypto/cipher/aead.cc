#include "crypto/cipher/aead.h"

#include <cstring>

#include "crypto/err.h"

namespace velcrypt {
namespace {

constexpr char kFile[] = "crypto/cipher/aead";
constexpr int kReasonOverlap = 115;
constexpr int kReasonTooLong = 117;
constexpr int kReasonKeyLength = 120;

bool OverlapsPartially(const uint8_t* in, size_t in_length, const uint8_t* out,
                       size_t out_length) {
  if (in == out) return false;
  const auto in_start = reinterpret_cast<uintptr_t>(in);
  const auto out_start = reinterpret_cast<uintptr_t>(out);
  return in_start < out_start + out_length && out_start < in_start + in_length;
}

void ZeroOutput(uint8_t* out, size_t* out_length, size_t max_out) {
  if (out != nullptr && max_out != 0) std::memset(out, 0, max_out);
  *out_length = 0;
}

}  // namespace

size_t AeadKeyLength(const AeadSpec* spec) { return spec->key_length; }

size_t AeadNonceLength(const AeadSpec* spec) { return spec->nonce_length; }

int AeadContextInit(AeadContext* ctx, const AeadSpec* spec, const uint8_t* key,
                    size_t key_length, size_t tag_length) {
  ctx->spec = nullptr;
  ctx->state = nullptr;
  if (key_length != spec->key_length) {
    VELCRYPT_PUSH_ERROR(kLibCipher, kReasonKeyLength, kFile);
    return 0;
  }
  if (!spec->init(ctx, key, key_length, tag_length)) return 0;
  ctx->spec = spec;
  return 1;
}

void AeadContextCleanup(AeadContext* ctx) {
  if (ctx->spec == nullptr) return;
  ctx->spec->cleanup(ctx);
  ctx->spec = nullptr;
  ctx->state = nullptr;
}

int AeadSeal(const AeadContext* ctx, uint8_t* out, size_t* out_length, size_t max_out,
             const uint8_t* nonce, size_t nonce_length, const uint8_t* in, size_t in_length,
             const uint8_t* ad, size_t ad_length) {
  // A context that was never bound (or failed to bind) has no key to use.
  if (ctx->spec == nullptr) {
    ZeroOutput(out, out_length, max_out);
    return 0;
  }
  if (in_length + ctx->spec->overhead < in_length) {
    VELCRYPT_PUSH_ERROR(kLibCipher, kReasonTooLong, kFile);
  } else if (OverlapsPartially(in, in_length, out, max_out)) {
    VELCRYPT_PUSH_ERROR(kLibCipher, kReasonOverlap, kFile);
  } else if (ctx->spec->seal(ctx, out, out_length, max_out, nonce, nonce_length, in, in_length,
                             ad, ad_length)) {
    return 1;
  }
  ZeroOutput(out, out_length, max_out);
  return 0;
}

int AeadOpen(const AeadContext* ctx, uint8_t* out, size_t* out_length, size_t max_out,
             const uint8_t* nonce, size_t nonce_length, const uint8_t* in, size_t in_length,
             const uint8_t* ad, size_t ad_length) {
  if (ctx->spec == nullptr) {
    ZeroOutput(out, out_length, max_out);
    return 0;
  }
  if (OverlapsPartially(in, in_length, out, max_out)) {
    VELCRYPT_PUSH_ERROR(kLibCipher, kReasonOverlap, kFile);
  } else if (ctx->spec->open(ctx, out, out_length, max_out, nonce, nonce_length, in, in_length,
                             ad, ad_length)) {
    return 1;
  }
  ZeroOutput(out, out_length, max_out);
  return 0;
}

}  // namespace velcrypt
