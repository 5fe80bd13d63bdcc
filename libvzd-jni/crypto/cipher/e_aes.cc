// The AES specs: AES-128-CTR behind the cipher context and AES-128-GCM behind
// the AEAD context. Key setup picks the instruction-set or portable routines
// from the processor's capabilities.
#include <cstdlib>

#include "crypto/cipher/aead.h"
#include "crypto/cipher/aes.h"
#include "crypto/cipher/cipher.h"
#include "crypto/cipher/ctr.h"
#include "crypto/cipher/gcm.h"
#include "crypto/err.h"
#include "crypto/mem.h"

namespace velcrypt {
namespace {

constexpr char kFile[] = "crypto/cipher/e_aes";
constexpr int kReasonKeySetup = 100;
// Covers both an input shorter than the tag and a tag that doesn't match, so the two give the same
// error.
constexpr int kReasonBadTag = 101;
constexpr int kReasonBufferTooSmall = 103;
constexpr int kReasonTagTooLong = 116;
constexpr int kReasonTooLong = 117;

// ---- AES-128-CTR ----

struct AesCtrState {
  // Its word layout depends on the implementation that expanded it, so the pointers below must
  // come from the same selection.
  AesKey key;
  AesBlockFunction block;
  AesCounterBlocksFunction counter_blocks;  // null on the portable path
};

int AesCipherKeySetup(CipherContext* ctx, const uint8_t* key, const uint8_t* /*iv*/,
                      int /*encrypt*/) {
  auto* state = static_cast<AesCtrState*>(ctx->state);
  const AesImplementation impl = SelectAesImplementation();
  // The context counts key bytes and expand_key wants bits: 16 becomes 128.
  if (impl.expand_key(key, ctx->key_length * 8, &state->key) < 0) {
    VELCRYPT_PUSH_ERROR(kLibCipher, kReasonKeySetup, kFile);
    return 0;
  }
  state->block = impl.block;
  state->counter_blocks = impl.counter_blocks;
  return 1;
}

// Never looks at the direction, since CTR XORs the same keystream both ways. The counter,
// keystream and position live in the context, so successive calls continue one stream.
int AesCtrTransform(CipherContext* ctx, uint8_t* out, const uint8_t* in, size_t length) {
  auto* state = static_cast<AesCtrState*>(ctx->state);
  if (state->counter_blocks != nullptr) {
    CtrModeCryptBatched(in, out, length, &state->key, ctx->counter, ctx->keystream,
                        &ctx->position, state->counter_blocks);
  } else {
    CtrModeCrypt(in, out, length, &state->key, ctx->counter, ctx->keystream, &ctx->position,
                 state->block);
  }
  return 1;
}

// The state size tells CipherInit how much to allocate; block size 1 gives a block mask of 0.
constexpr CipherSpec kAes128Ctr = {
    /*block_size=*/1,         /*key_length=*/16, /*iv_length=*/16, sizeof(AesCtrState),
    /*flags=*/kCipherModeCtr, AesCipherKeySetup, AesCtrTransform};

// ---- AES-128-GCM ----

struct AesGcmState {
  AesKey key;
  // Keyed once and then used as a template: seal and open work on copies of it.
  GcmContext gcm;
  AesCounterBlocksFunction counter_blocks;  // null on the portable path
  size_t tag_length;
};

// Expansion comes first because GcmSetKey already encrypts a block with the schedule to derive the
// hash key.
int AesGcmSetKey(AesGcmState* state, const uint8_t* key, size_t key_length) {
  const AesImplementation impl = SelectAesImplementation();
  if (impl.expand_key(key, static_cast<int>(key_length * 8), &state->key) < 0) return 0;
  state->counter_blocks = impl.counter_blocks;
  GcmSetKey(&state->gcm, &state->key, impl.block);
  return 1;
}

int AesGcmInit(AeadContext* ctx, const uint8_t* key, size_t key_length, size_t tag_length) {
  // Zero asks for the full 16-byte tag; shorter lengths are kept as given.
  if (tag_length == 0) tag_length = 16;
  if (tag_length > 16) {
    VELCRYPT_PUSH_ERROR(kLibCipher, kReasonTagTooLong, kFile);
    return 0;
  }
  auto* state = static_cast<AesGcmState*>(std::calloc(1, sizeof(AesGcmState)));
  if (state == nullptr) return 0;
  if (!AesGcmSetKey(state, key, key_length)) {
    std::free(state);
    return 0;
  }
  state->tag_length = tag_length;
  // Attached only when the key is ready, so a failed init leaves ctx->state as it was.
  ctx->state = state;
  return 1;
}

void AesGcmCleanup(AeadContext* ctx) {
  if (ctx->state == nullptr) return;
  SecureZero(ctx->state, sizeof(AesGcmState));
  std::free(ctx->state);
  // Makes a second cleanup return at the null check.
  ctx->state = nullptr;
}

int AesGcmSeal(const AeadContext* ctx, uint8_t* out, size_t* out_length, size_t max_out,
               const uint8_t* nonce, size_t nonce_length, const uint8_t* in, size_t in_length,
               const uint8_t* ad, size_t ad_length) {
  const auto* state = static_cast<const AesGcmState*>(ctx->state);
  const size_t tag_length = state->tag_length;
  // Unsigned addition wraps, so a sum below in_length means overflow; without this the space check
  // would compare against a small number.
  if (in_length + tag_length < in_length) {
    VELCRYPT_PUSH_ERROR(kLibCipher, kReasonTooLong, kFile);
    return 0;
  }
  if (max_out < in_length + tag_length) {
    VELCRYPT_PUSH_ERROR(kLibCipher, kReasonBufferTooSmall, kFile);
    return 0;
  }
  // The copy keeps the keyed state unchanged, so ctx can stay const and every message starts from
  // the same table. A nonce must not repeat under one key, as that would repeat the keystream.
  GcmContext gcm = state->gcm;
  GcmStart(&gcm, &state->key, nonce, nonce_length);
  int ok = 1;
  // Additional data has to precede the message, because GcmAddAad refuses once message bytes are
  // counted.
  if (ad_length != 0) ok = GcmAddAad(&gcm, ad, ad_length);
  if (ok) ok = GcmEncrypt(&gcm, &state->key, in, out, in_length, state->counter_blocks);
  if (ok) {
    // For 20 bytes and a 16-byte tag, out needs 36 bytes and the tag goes to out + 20.
    GcmTag(&gcm, out + in_length, tag_length);
    *out_length = in_length + tag_length;
  }
  // The copy holds the hash key and the encrypted first counter block, so it is wiped on success
  // and failure alike.
  SecureZero(&gcm, sizeof(gcm));
  return ok;
}

int AesGcmOpen(const AeadContext* ctx, uint8_t* out, size_t* out_length, size_t max_out,
               const uint8_t* nonce, size_t nonce_length, const uint8_t* in, size_t in_length,
               const uint8_t* ad, size_t ad_length) {
  const auto* state = static_cast<const AesGcmState*>(ctx->state);
  const size_t tag_length = state->tag_length;
  if (in_length < tag_length) {
    VELCRYPT_PUSH_ERROR(kLibCipher, kReasonBadTag, kFile);
    return 0;
  }
  // The check above keeps this from wrapping: 36 bytes with a 16-byte tag leave 20, and an input
  // that is only a tag leaves 0.
  const size_t plain_length = in_length - tag_length;
  if (max_out < plain_length) {
    VELCRYPT_PUSH_ERROR(kLibCipher, kReasonBufferTooSmall, kFile);
    return 0;
  }
  GcmContext gcm = state->gcm;
  GcmStart(&gcm, &state->key, nonce, nonce_length);
  int ok = 1;
  if (ad_length != 0) ok = GcmAddAad(&gcm, ad, ad_length);
  if (ok) ok = GcmDecrypt(&gcm, &state->key, in, out, plain_length, state->counter_blocks);
  if (ok) {
    uint8_t tag[16];
    GcmTag(&gcm, tag, tag_length);
    // The tag follows the ciphertext; plaintext never overwrites it (the
    // output may only overlap the input at the same address).
    if (ConstantTimeDiffers(tag, in + plain_length, tag_length) != 0) {
      VELCRYPT_PUSH_ERROR(kLibCipher, kReasonBadTag, kFile);
      ok = 0;
    }
  }
  SecureZero(&gcm, sizeof(gcm));
  // Set only once the tag has matched; on failure the caller's value stays.
  if (ok) *out_length = plain_length;
  return ok;
}

constexpr AeadSpec kAes128Gcm = {
    /*key_length=*/16,     /*nonce_length=*/12, /*overhead=*/16, /*max_tag_length=*/16,
    AesGcmInit,            AesGcmCleanup,       AesGcmSeal,      AesGcmOpen};

}  // namespace

const CipherSpec* Aes128Ctr() { return &kAes128Ctr; }

const AeadSpec* Aes128Gcm() { return &kAes128Gcm; }

}  // namespace velcrypt
